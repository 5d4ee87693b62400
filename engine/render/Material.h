#pragma once
#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace eng {

// A renderer's own material instance: changing it never touches another object's look.
struct Material {
  TexturePtr mainTexture;
  glm::vec4 color{1.0f};
  bool transparent = false;  // drawn after opaque objects, blended, no depth writes
  float emission = 0.0f;     // 0..1, adds a glow that ignores the lighting
};

}  // namespace eng
