/*
 * Creates asset folders, replaces their name lists through a temporary file and reads text files
 * back as lines, with filesystem errors reported through return values.
 */
#include "lib/Manifest.h"

#include <filesystem>
#include <fstream>

namespace velnor::tools {

bool ensureDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories also returns false for a folder that already exists, so the answer comes
  // from checking what is there now.
  return std::filesystem::is_directory(dir, ec);
}

bool writeManifest(const std::string& dir, const std::vector<std::string>& names) {
  // Write next to the target and rename, so a failed run never leaves half a list.
  const std::string path = dir + "/manifest.txt";
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (const auto& n : names) out << n << '\n';
    // Flushing here catches a failed write, such as a full disk, before the rename can replace the
    // old list.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

std::vector<std::string> readLines(const std::string& path, bool keepEmpty) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (keepEmpty || !line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace velnor::tools
