#pragma once
#include "engine/core/Component.h"

namespace eng {

// Marks an interface panel that the game opens and closes (a pause menu, a shop). The state
// dump of a headless run lists every marked panel under its object's name with whether it
// is shown, so a scenario can follow it while it is closed too.
class Panel : public ComponentOf<Panel> {};

}  // namespace eng
