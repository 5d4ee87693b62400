#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Keyboard play: Up / Space rotate, Down drops fast, the held Right / Left arrows turn the
// ring, Escape opens the pause menu. Nothing while the game is held.
class Klavye : public eng::ComponentOf<Klavye> {
 public:
  void update() override;
};

}  // namespace velnor
