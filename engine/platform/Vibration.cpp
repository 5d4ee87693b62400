/*
 * Provides vibrators that touch no hardware: one turns requests into log lines, or does nothing
 * without a log function, and the other appends them to a list.
 */
#include "engine/platform/Vibration.h"

#include <utility>

namespace eng {

LoggingVibration::LoggingVibration(std::function<void(const std::string&)> logLine)
    : log_(std::move(logLine)) {}

void LoggingVibration::vibrate(int milliseconds) {
  if (!log_) return;
  log_(milliseconds < 0 ? std::string("vibrate default")
                        : "vibrate " + std::to_string(milliseconds) + " ms");
}

void FakeVibration::vibrate(int milliseconds) { lengths.push_back(milliseconds); }

}  // namespace eng
