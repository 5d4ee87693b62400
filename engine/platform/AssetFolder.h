#pragma once
// Asset folders come with a manifest because an Android APK cannot list a directory; the
// desktop reads the same manifest so both platforms see the same files in the same order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Asset root: the folder the build writes assets into (or the app's override).
const std::string& assetRoot();
void setAssetRoot(const std::string& dir);
// File name without folder and extension: "sounds/drop.wav" -> "drop".
std::string fileStem(const std::string& path);

// Every asset (pictures, sounds, fonts, manifests) is read through readAsset: the bytes of
// the asset at `path`, relative to the asset root, forward slashes, case exact; nullopt when
// it can't be read, with why in *error. By default a file under assetRoot(); a platform whose
// assets live elsewhere (the APK on Android) installs its own reader.
using AssetReader = std::function<std::optional<std::string>(const std::string& path, std::string* error)>;
std::optional<std::string> readAsset(const std::string& path, std::string* error = nullptr);
// An empty reader goes back to files under the asset root.
void setAssetReader(AssetReader reader);

// An asset kept for as long as a reader needs it (a font face, compressed music): a file under
// the asset root mapped read-only (its pages are the file's, not a private copy on the heap),
// or through an installed reader the reader's copy.
class MappedFile;
class MappedAsset {
 public:
  explicit MappedAsset(std::string copy);
  explicit MappedAsset(std::unique_ptr<MappedFile> file);
  ~MappedAsset();
  MappedAsset(const MappedAsset&) = delete;  // bytes_ points into this object
  MappedAsset& operator=(const MappedAsset&) = delete;
  std::string_view bytes() const { return bytes_; }

 private:
  std::string copy_;
  std::unique_ptr<MappedFile> file_;
  std::string_view bytes_;
};
// Null when the asset can't be read, with why in *error.
std::shared_ptr<const MappedAsset> mapAsset(const std::string& path, std::string* error = nullptr);

// The files of the asset folder `folder`, in manifest order, from `<folder>/manifest.txt` read
// through readAsset (the same with another root read from files, for the tools' checks)
// (one file name relative to the folder a line, written by the build's asset tools; blank lines
// and a trailing '\r' are ignored). Each entry is returned as an asset path relative to the
// root, "<folder>/<name>", ready for the asset loader. A missing manifest gives an empty list
// and a line through `logLine` (stderr when none is given).
std::vector<std::string> listAssetFolder(const std::string& folder,
                                         std::function<void(const std::string&)> logLine = {});
std::vector<std::string> listAssetFolder(const std::string& assetRoot, const std::string& folder,
                                         std::function<void(const std::string&)> logLine);

// The manifest text of `folder` turned into asset paths, as above; for platforms that read
// the manifest through their own asset reader.
std::vector<std::string> parseAssetManifest(const std::string& folder, const std::string& text);

}  // namespace eng
