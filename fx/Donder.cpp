#include "fx/Donder.h"

namespace velnor {
void Donder::update() {}
}  // namespace velnor
