#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace eng {

// Draws a mesh of the engine's mesh library in the object's own material.
// Meshes: "box" (a block whose pivot lies on the cylinder's axis and whose body sits on the
// surface), "cube" (unit cube around the pivot), "cylinder", "quad".
class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  std::string mesh = "cube";
  Material material;
};

}  // namespace eng
