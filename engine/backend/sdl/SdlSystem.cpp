#include "engine/backend/sdl/SdlSystem.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <SDL.h>
#if defined(__linux__) && !defined(__ANDROID__)
#include <pwd.h>
#include <unistd.h>
#endif

namespace eng::sdl {

namespace {
std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
#if defined(__linux__) && !defined(__ANDROID__)
  // No HOME (e.g. started by a service manager): ask the user database.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
#endif
  return ".";
}

// `appName` under the XDG base folder that `variable` names, else under `underHome` in the
// home folder. The XDG rules say a relative value is invalid and must be ignored.
std::string xdgFolder(const char* variable, const char* underHome, const std::string& appName) {
  std::string base;
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = homeDirectory() + underHome;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + appName;
}
}  // namespace

std::string xdgDataDirectory(const std::string& appName) {
  const std::string dir = xdgFolder("XDG_DATA_HOME", "/.local/share", appName);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string cacheDirectory(const std::string& appName) {
#if defined(__ANDROID__)
  const char* internal = SDL_AndroidGetInternalStoragePath();
  return internal ? std::string(internal) + "/cache" : std::string();
#elif defined(__linux__)
  return xdgFolder("XDG_CACHE_HOME", "/.cache", appName);
#else
  char* pref = SDL_GetPrefPath("", appName.c_str());
  if (!pref) return {};
  std::string dir = std::string(pref) + "cache";
  SDL_free(pref);
  return dir;
#endif
}

std::string SdlSystem::dataDirectory(const std::string& appName) {
#if defined(__linux__) && !defined(__ANDROID__)
  // SDL follows the same XDG rule, but takes a relative or empty XDG_DATA_HOME, which the rule
  // says to ignore, and gives up without HOME: there the folder players already have wins.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg ? xdg[0] != '/' : !(home && *home)) return xdgDataDirectory(appName);
#endif
  char* pref = SDL_GetPrefPath("", appName.c_str());
  if (!pref) return {};
  std::string dir = pref;
  SDL_free(pref);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string SdlSystem::preferredLocale() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  std::string tag;
  if (locales && locales[0].language) {
    tag = locales[0].language;
    if (locales[0].country) tag += std::string("-") + locales[0].country;
  }
  SDL_free(locales);
  return tag;
}

}  // namespace eng::sdl
