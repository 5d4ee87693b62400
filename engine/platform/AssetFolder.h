#pragma once
// Asset folders come with a manifest because an Android APK cannot list a directory; the
// desktop reads the same manifest so both platforms see the same files in the same order.

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Asset root: the folder the build writes assets into (or the app's override).
const std::string& assetRoot();
void setAssetRoot(const std::string& dir);
// File name without folder and extension: "sounds/drop.wav" -> "drop".
std::string fileStem(const std::string& path);

// The files of `<assetRoot>/<folder>`, in manifest order, from `<assetRoot>/<folder>/manifest.txt`
// (one file name relative to the folder a line, written by the build's asset tools; blank lines
// and a trailing '\r' are ignored). Each entry is returned as an asset path relative to the
// root, "<folder>/<name>", ready for the asset loader. A missing manifest gives an empty list
// and a line through `logLine` (stderr when none is given).
std::vector<std::string> listAssetFolder(const std::string& assetRoot, const std::string& folder,
                                         std::function<void(const std::string&)> logLine = {});

// The manifest text of `folder` turned into asset paths, as above; for platforms that read
// the manifest through their own asset reader.
std::vector<std::string> parseAssetManifest(const std::string& folder, const std::string& text);

}  // namespace eng
