/*
 * Serves asset bytes either from files under a process-wide root or from an installed reader.
 * readAsset and mapAsset choose at each call by whether a reader is set, and listing a folder goes
 * through readAsset, so a reader redirects them together. Only a listing from a different root
 * keeps to files.
 */
#include "engine/platform/AssetFolder.h"

#include <cstdio>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/MappedFile.h"

namespace eng {

namespace {
std::string& rootRef() {
  static std::string r = VELNOR_DEFAULT_ASSET_DIR;
  return r;
}

AssetReader& readerRef() {
  static AssetReader r;
  return r;
}

std::string fileUnder(const std::string& root, const std::string& path) {
  // An empty root means the working directory: "a.png" becomes "./a.png", not "/a.png" at the top
  // of the file system.
  return (root.empty() ? std::string(".") : root) + "/" + path;
}

std::optional<std::string> readUnder(const std::string& root, const std::string& path, std::string* error) {
  return readWholeFile(fileUnder(root, path), error);
}

std::vector<std::string> manifestList(const std::string& folder, const std::optional<std::string>& text,
                                      const std::string& error, const std::function<void(const std::string&)>& logLine) {
  if (!text) {
    const std::string line = "assets: no manifest for folder \"" + folder + "\" (" + error + ")";
    if (logLine) logLine(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
    return {};
  }
  return parseAssetManifest(folder, *text);
}
}  // namespace

const std::string& assetRoot() { return rootRef(); }
void setAssetRoot(const std::string& dir) { rootRef() = dir; }

std::optional<std::string> readAsset(const std::string& path, std::string* error) {
  if (const auto& reader = readerRef()) return reader(path, error);
  return readUnder(assetRoot(), path, error);
}

void setAssetReader(AssetReader reader) { readerRef() = std::move(reader); }

// `bytes_` must stay declared after `copy_` and `file_`: members are built in that order, and the
// view is taken from them.
MappedAsset::MappedAsset(std::string copy) : copy_(std::move(copy)), bytes_(copy_) {}
// `file` must not be null, as it is dereferenced here; mapAsset checks it first.
MappedAsset::MappedAsset(std::unique_ptr<MappedFile> file) : file_(std::move(file)), bytes_(file_->bytes()) {}
// Defined here because the header only declares MappedFile, and deleting it needs the full type.
MappedAsset::~MappedAsset() = default;

std::shared_ptr<const MappedAsset> mapAsset(const std::string& path, std::string* error) {
  if (!readerRef()) {
    auto mapped = MappedFile::open(fileUnder(assetRoot(), path), error);
    if (mapped) return std::make_shared<MappedAsset>(std::move(mapped));
    return nullptr;
  }
  auto bytes = readAsset(path, error);
  if (!bytes) return nullptr;
  return std::make_shared<MappedAsset>(std::move(*bytes));
}

std::string fileStem(const std::string& path) {
  // The folder goes first, so a dot in its name is not taken for the extension. Only the last
  // extension is cut: "a/b.tar.gz" gives "b.tar".
  auto slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

std::vector<std::string> parseAssetManifest(const std::string& folder, const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // After a last line without a newline this is past the end, which stops the loop.
    pos = end + 1;
    // Stripped before the blank test, so a line holding only "\r" is skipped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    out.push_back(folder.empty() ? line : folder + "/" + line);
  }
  return out;
}

std::vector<std::string> listAssetFolder(const std::string& folder, std::function<void(const std::string&)> logLine) {
  std::string error;
  const auto text = readAsset(folder + "/manifest.txt", &error);
  return manifestList(folder, text, error, logLine);
}

std::vector<std::string> listAssetFolder(const std::string& root, const std::string& folder,
                                         std::function<void(const std::string&)> logLine) {
  // The current root goes through any installed reader; another root is read straight from files.
  if (root == assetRoot()) return listAssetFolder(folder, logLine);
  std::string error;
  const auto text = readUnder(root, folder + "/manifest.txt", &error);
  return manifestList(folder, text, error, logLine);
}

}  // namespace eng
