#pragma once
#include "engine/core/Component.h"

namespace velnor {

// An interface object that grows and shrinks with its parent: interface rectangles take
// only their own scale, so a picture or caption on a button that pops up from scale 0
// follows the button's scale (and its offset from the button's centre shrinks with it).
// The object is anchored at the parent's centre. It follows after the frame's tweens, so
// it never stands a frame behind a button that is shrinking (outside it).
class EbeveynOlcegi : public eng::ComponentOf<EbeveynOlcegi> {
 public:
  void start() override { lateUpdate(); }
  void lateUpdate() override;
  bool hasLateUpdate() const override { return true; }
};

}  // namespace velnor
