#include "scenes/Builders.h"

namespace velnor {

// Not built yet: the scene loads empty.
void buildSkorListesi() {}

}  // namespace velnor
