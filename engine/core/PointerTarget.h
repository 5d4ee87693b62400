#pragma once
#include <glm/glm.hpp>

namespace eng {

// A component the primary pointer can hit. The pointer events of engine/input find targets
// through this alone, so that they need neither the interface nor the renderer.
class PointerTarget {
 public:
  // Interface targets are drawn on top: they are tried first, the last in the hierarchy
  // winning; world targets after them, the nearest winning.
  enum class Layer { Interface, World };

  virtual ~PointerTarget() = default;
  virtual Layer pointerLayer() const = 0;
  // False when the target takes no pointer events now.
  virtual bool takesPointer() const = 0;
  // Interface: 0 when `px` (pixels, origin bottom-left) lies inside, negative otherwise.
  // World: distance along the ray under `px`, negative when missed.
  virtual float pointerHit(glm::vec2 px, int screenWidth, int screenHeight) const = 0;
};

}  // namespace eng
