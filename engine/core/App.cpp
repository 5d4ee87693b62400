/*
 * Forwards the game's requests to the engine singleton; for the data directory, device id and
 * language a non-empty setting wins over the platform's answer.
 */
#include "engine/core/App.h"

#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Vibration.h"

namespace eng::app {

std::string dataDirectory() {
  auto& e = engine();
  std::string d = e.setting("data-dir");
  return d.empty() ? eng::dataDirectory("velnor") : d;
}

std::string deviceUniqueId() {
  std::string id = engine().setting("device-id");
  return id.empty() ? eng::deviceUniqueId(dataDirectory()) : id;
}

std::string systemLanguage() {
  std::string l = engine().setting("language");
  return l.empty() ? eng::systemLanguage() : l;
}

std::string appVersion() { return engine().version(); }
void quitApp() { engine().quit(); }
void setTargetFrameRate(int fps) { engine().targetFrameRate = fps; }
void setKeepScreenOn(bool on) { engine().keepScreenOn = on; }

void vibrate(int ms) {
  auto& e = engine();
  // A negative `ms` is recorded as the string "default", 0 and up as the number. The event goes to
  // record() even when no vibration service is set.
  e.record({{"kind", "vibrate"}, {"ms", ms < 0 ? nlohmann::json("default") : nlohmann::json(ms)}});
  if (e.vibration) e.vibration->vibrate(ms);
}

}  // namespace eng::app
