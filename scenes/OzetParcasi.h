#pragma once
// The game summary's panel, laid out once for the two screens that show it.
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"

namespace velnor {

class OyunOzeti;

namespace sahne {

// The panel "OyunOzeti" (1000 x 240 reference pixels), hidden: the score on the left over
// the "new best" badge, lines, level, time and coins in a grid on the right. Its top edge
// stands at `konum` from `anchor` of the parent.
OyunOzeti& ozetKur(eng::GameObject& ebeveyn, glm::vec2 anchor, glm::vec2 konum);

}  // namespace sahne
}  // namespace velnor
