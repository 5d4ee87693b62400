#include "engine/ui/Button.h"

namespace eng {

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  auto copy = listeners_;  // a listener may change the list (or load a scene)
  for (auto& f : copy) f();
}

}  // namespace eng
