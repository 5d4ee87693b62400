#pragma once
#include <string>

#include "engine/platform/System.h"

namespace eng::sdl {

// The system's answers through SDL: SDL_GetPrefPath for the data folder (internal storage on
// Android) and SDL_GetPreferredLocales for the language. Neither needs SDL to be initialised.
class SdlSystem : public System {
 public:
  std::string dataDirectory(const std::string& appName) override;
  std::string preferredLocale() override;
};

// The folder the desktop game has always kept its files in on Linux, and SDL's answer there
// too: $XDG_DATA_HOME/appName when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/appName. Created (with parents) if missing.
std::string xdgDataDirectory(const std::string& appName);

// Where the game keeps what it can always make again (the driver's program binaries): on Linux
// $XDG_CACHE_HOME/appName when XDG_CACHE_HOME is an absolute path, else ~/.cache/appName; on
// Android the app's internal storage; elsewhere SDL's data folder. Not created here.
std::string cacheDirectory(const std::string& appName);

}  // namespace eng::sdl
