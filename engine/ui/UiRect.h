#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/PointerTarget.h"

namespace eng {

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom-left
  bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Places an interface object in a rectangle of its parent's rectangle (the whole canvas for
// a top-level one). Units are reference pixels of a 1080 x 1920 portrait screen, scaled to
// fit the real screen. The object's local position adds to `position` and its local scale
// scales the size, so moves and wobbles of the transform show on the interface too; its
// local z brings it towards the viewer, who stands kViewDistance reference pixels away (z 6
// looks about 14% bigger).
class UiRect final : public ComponentOf<UiRect>, public PointerTarget {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;
  static constexpr float kViewDistance = 50.0f;

  glm::vec2 anchor{0.5f, 0.5f};  // point of the parent rectangle, 0..1
  glm::vec2 pivot{0.5f, 0.5f};   // point of this rectangle placed there, 0..1
  glm::vec2 position{0.0f};      // offset, reference pixels
  glm::vec2 size{100.0f, 100.0f};
  bool stretch = false;          // fill the parent rectangle (size then is a margin: negative shrinks)
  bool raycastTarget = true;     // takes pointer events

  ScreenRect screenRect() const;
  // The same, given the rectangle of the nearest ancestor with a UiRect (or the canvas): for
  // a walk down the tree that already has it.
  ScreenRect screenRect(const ScreenRect& parentRect) const;
  // Reference-to-screen scale factor for the current screen.
  static float canvasScale();
  static ScreenRect canvasRect();

  Layer pointerLayer() const override { return Layer::Interface; }
  bool takesPointer() const override { return raycastTarget && enabled; }
  float pointerHit(glm::vec2 px, int, int) const override { return screenRect().contains(px) ? 0.0f : -1.0f; }
};

}  // namespace eng
