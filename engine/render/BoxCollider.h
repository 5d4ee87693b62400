#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// Makes a 3D object a pointer target: a box in the object's local space.
class BoxCollider : public ComponentOf<BoxCollider> {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  // Distance along the ray to the box, or a negative number when missed.
  float raycast(const glm::vec3& origin, const glm::vec3& dir) const;
};

}  // namespace eng
