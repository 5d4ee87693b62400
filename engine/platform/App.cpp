#include "engine/platform/App.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/System.h"
#include "engine/platform/Vibration.h"

namespace eng::app {

std::string dataDirectory() {
  auto& e = engine();
  std::string d = e.setting("data-dir");
  if (!d.empty()) return d;
  return e.system ? e.system->dataDirectory("velnor") : std::string();
}

std::string deviceUniqueId() {
  std::string id = engine().setting("device-id");
  if (!id.empty()) return id;
  // Read once per data folder and kept: every request of a run carries the same identifier,
  // even one that could not be stored or a temporary one for an unreadable file.
  static std::string cachedDir, cachedId;
  const std::string dir = dataDirectory();
  if (cachedId.empty() || dir != cachedDir) {
    cachedId = eng::deviceUniqueId(dir, [](const std::string& l) { log(l); });
    cachedDir = dir;
  }
  return cachedId;
}

std::string systemLanguage() {
  auto& e = engine();
  std::string l = e.setting("language");
  if (!l.empty()) return l;
  return e.system ? languageNameFromLocale(e.system->preferredLocale()) : eng::systemLanguage();
}

std::string appVersion() { return engine().version(); }
void quitApp() { engine().quit(); }
void setTargetFrameRate(int fps) { engine().targetFrameRate = fps; }
void setKeepScreenOn(bool on) { engine().keepScreenOn = on; }

void vibrate(int ms) {
  auto& e = engine();
  e.record({{"kind", "vibrate"}, {"ms", ms < 0 ? nlohmann::json("default") : nlohmann::json(ms)}});
  if (e.vibration) e.vibration->vibrate(ms);
}

}  // namespace eng::app
