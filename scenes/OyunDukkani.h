#pragma once
#include "engine/core/GameObject.h"

namespace velnor {

// The game screen's coin counter, shop button and shop panel with the four power-ups, under
// the right edge of the top bar. Returns the shop panel, which the session holds as
// Oyun::ParaMenu.
eng::GameObject& dukkanKur(eng::GameObject& kanvas);

}  // namespace velnor
