#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// Text standing in the 3D scene at the object's position, facing the camera.
class WorldText final : public ComponentOf<WorldText> {
 public:
  std::string text;
  float height = 0.5f;  // world units per line
  glm::vec4 color{1.0f};
};

}  // namespace eng
