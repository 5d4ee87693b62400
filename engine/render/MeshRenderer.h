#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace eng {

// Draws a mesh of the engine's mesh library in the object's own material.
// Meshes:
//  "box"  a block of a ring of 15 around a cylinder of radius kBoxRingRadius: the pivot lies on
//         the cylinder's axis, the body is centred at local (0, -kBoxRingRadius, 0), its outer
//         face looks along local -y, its height (one row, 1 unit) runs along local z and its
//         width (one column, 24 degrees of the ring) along local x. Under the local rotation
//         (270, -24 * c, 0) local -y turns to world +z (towards a camera in front) for c = 0
//         and local z turns to world up, so the box of column c stands on the surface 24 * c
//         degrees round the ring.
//  "cube" unit cube around the pivot; "quad" unit square in the xy plane facing +z;
//  "cylinder" unit-radius, unit-height cylinder around the y axis (the board's core).
constexpr float kBoxRingRadius = 2.4f;

class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  std::string mesh = "cube";
  Material material;
};

}  // namespace eng
