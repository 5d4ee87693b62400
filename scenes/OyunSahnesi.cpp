#include "scenes/Builders.h"

namespace velnor {

// Not built yet: the scene loads empty.
void buildOyun() {}

}  // namespace velnor

namespace velnor {
void registerPlayFieldScenario() {}
}  // namespace velnor
