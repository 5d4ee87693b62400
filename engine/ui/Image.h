#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace eng {

// A sprite (or a plain colour when it has none) filling the object's UiRect.
class Image final : public ComponentOf<Image> {
 public:
  SpritePtr sprite;
  glm::vec4 color{1.0f};
  bool preserveAspect = false;
  float cornerRadius = 0.0f;  // reference pixels, for plain-colour panels
};

}  // namespace eng
