#pragma once
#include <string>

namespace eng::app {

// What the game asks of the device and the application, routed through the engine so that
// the headless runner and tests can stand in for the platform.

// Device identifier: the run's setting "device-id" when given, else one kept in the data dir.
std::string deviceUniqueId();
// System language by English name ("Turkish", "English", ...): the setting "language" or the locale.
std::string systemLanguage();
std::string appVersion();
void quitApp();
void setTargetFrameRate(int fps);
void setKeepScreenOn(bool on);
// Vibrates for `ms` milliseconds (ms < 0: the platform default) and records it.
void vibrate(int ms);
// Where writable files live (the preferences directory): the setting "data-dir", else the
// system's folder for the app ("" without a system).
std::string dataDirectory();

}  // namespace eng::app
