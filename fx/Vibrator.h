#pragma once
#include <cstdint>

namespace velnor {

class Vibrator {
 public:
  // On Android vibrates for that many milliseconds; elsewhere the platform's default buzz.
  static void Vibrate(int64_t milisecond);
};

}  // namespace velnor
