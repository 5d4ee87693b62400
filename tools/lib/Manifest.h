// Asset folders ship with a manifest because an APK cannot list its folders:
// manifest.txt names the folder's asset files, one per line, in index order.
#pragma once

#include <string>
#include <vector>

namespace velnor::tools {

// Creates dir (and parents) if needed; false on failure.
bool ensureDir(const std::string& dir);
// Writes dir/manifest.txt with one name per line (LF, final newline).
bool writeManifest(const std::string& dir, const std::vector<std::string>& names);
// The lines of a text file without their line ends (LF or CRLF); empty lines are
// dropped unless keepEmpty. A missing file has no lines.
std::vector<std::string> readLines(const std::string& path, bool keepEmpty = false);

}  // namespace velnor::tools
