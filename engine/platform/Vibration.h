#pragma once
// The phone's vibrator. Desktops have none: there it is logged, and tests record it.

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Vibration {
public:
  virtual ~Vibration() = default;
  // Starts a vibration and returns at once. ms < 0 means the platform default length.
  virtual void vibrate(int milliseconds) = 0;
};

// Desktop: logs "vibrate N ms" (or "vibrate default" for the platform default length).
class LoggingVibration : public Vibration {
public:
  explicit LoggingVibration(std::function<void(const std::string&)> logLine);
  void vibrate(int milliseconds) override;

private:
  std::function<void(const std::string&)> log_;
};

// Tests: remembers every requested length in order, negative ones included.
class FakeVibration : public Vibration {
public:
  void vibrate(int milliseconds) override;
  std::vector<int> lengths;
};

}  // namespace eng
