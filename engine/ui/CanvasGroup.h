#pragma once
#include "engine/core/Component.h"

namespace eng {

// Group opacity: multiplies the alpha of every interface widget below this object.
class CanvasGroup final : public ComponentOf<CanvasGroup> {
 public:
  float alpha = 1.0f;
};

}  // namespace eng
