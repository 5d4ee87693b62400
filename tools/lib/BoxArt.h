// The look of the game's boxes, shared by the box textures, their preview
// sprites and the logo. Index k is texture k, sprite k and jewel k.
#pragma once

#include "lib/Canvas.h"

namespace velnor::tools {

int boxStyleCount();
// Colour of box face `index` at p (0..1 across the face, y down).
Rgba boxColour(int index, Vec2 p);
unsigned boxBaseColour(int index);

}  // namespace velnor::tools
