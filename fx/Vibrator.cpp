#include "fx/Vibrator.h"

#include <algorithm>
#include <limits>

#include "common/Tool.h"
#include "engine/platform/App.h"

namespace velnor {

void Vibrator::Vibrate(int64_t milisecond) {
  if (Tool::isAndroid) {
    // The platform takes an int; a negative length there would mean "default" instead.
    const int64_t ms = std::clamp<int64_t>(milisecond, 0, std::numeric_limits<int>::max());
    eng::app::vibrate(static_cast<int>(ms));
  } else {
    eng::app::vibrate(-1);  // desktop: the platform's default buzz, no length
  }
}

}  // namespace velnor
