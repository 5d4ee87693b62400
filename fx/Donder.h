#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace velnor {

// Spinner: every frame turns its object by AciFarki * dt degrees about its own axes.
class Donder : public eng::ComponentOf<Donder> {
 public:
  glm::vec3 AciFarki{0};
  void update() override;
};

}  // namespace velnor
