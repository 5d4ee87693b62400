#include "fx/Donder.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"

namespace velnor {

void Donder::update() {
  // About the object's own axes: compose the step on the local side.
  const glm::quat adim = eng::quatFromEuler(AciFarki * eng::deltaTime());
  transform().setLocalRotation(transform().localRotation() * adim);
}

}  // namespace velnor
