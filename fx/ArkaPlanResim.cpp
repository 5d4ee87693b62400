/*
 * Zeroes world x and y and the local scale, keeping z.
 */
#include "fx/ArkaPlanResim.h"

namespace velnor {

void ArkaPlanResim::start() {
  const glm::vec3 p = transform().position();
  transform().setPosition(glm::vec3(0.0f, 0.0f, p.z));
  transform().setLocalScale(glm::vec3(0.0f));
}

}  // namespace velnor
