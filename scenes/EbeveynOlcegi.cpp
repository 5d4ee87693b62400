#include "scenes/EbeveynOlcegi.h"

#include "engine/ui/UiRect.h"

namespace velnor {

void EbeveynOlcegi::lateUpdate() {
  eng::GameObject* ebeveyn = gameObject().parent();
  auto* r = gameObject().getComponent<eng::UiRect>();
  if (!ebeveyn || !r) return;
  const float k = ebeveyn->transform().localScale().x;
  transform().setLocalScale(glm::vec3(k));
  // The rectangle sits at position + local position from the parent's centre.
  transform().setLocalPosition(glm::vec3(r->position * (k - 1.0f), 0.0f));
}

}  // namespace velnor
