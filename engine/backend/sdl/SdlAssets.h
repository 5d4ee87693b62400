#pragma once
#include <optional>
#include <string>

namespace eng::sdl {

// An asset read through SDL_RWops. On Android a relative path names a file of the APK's
// assets, which have no folders to list and no paths of the file system; the window backend
// installs this reader there. Elsewhere the path is a file path like any other.
std::optional<std::string> readAssetWithRWops(const std::string& path, std::string* error = nullptr);

}  // namespace eng::sdl
