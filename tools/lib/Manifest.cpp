#include "lib/Manifest.h"

#include <filesystem>
#include <fstream>

namespace velnor::tools {

bool ensureDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec);
}

bool writeManifest(const std::string& dir, const std::vector<std::string>& names) {
  // Write next to the target and rename, so a failed run never leaves half a list.
  const std::string path = dir + "/manifest.txt";
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& n : names) out << n << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace velnor::tools
