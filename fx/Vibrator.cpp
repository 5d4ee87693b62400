#include "fx/Vibrator.h"

namespace velnor {
void Vibrator::Vibrate(int64_t) {}
}  // namespace velnor
