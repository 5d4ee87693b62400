#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/PointerTarget.h"

namespace eng {

// Makes a 3D object a pointer target: a box in the object's local space.
class BoxCollider : public ComponentOf<BoxCollider>, public PointerTarget {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  // Distance along the ray to the box, or a negative number when missed.
  float raycast(const glm::vec3& origin, const glm::vec3& dir) const;

  Layer pointerLayer() const override { return Layer::World; }
  bool takesPointer() const override { return enabled; }
  // Along the main camera's ray under `px`; missed when there is no camera.
  float pointerHit(glm::vec2 px, int screenWidth, int screenHeight) const override;
};

}  // namespace eng
