#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace eng {

// Draws a mesh of the engine's mesh library in the object's own material.
// Meshes:
//  "cube" unit cube around the pivot; "quad" unit square in the xy plane facing +z;
//  "cylinder" unit-radius, unit-height cylinder around the y axis;
//  and the ring segments the game names with defineRingSegmentMesh.

// One block of a ring of `count` blocks round a cylinder of `radius`: the pivot lies on the
// cylinder's axis, the body is centred at local (0, -radius, 0), its outer face looks along
// local -y, its height (one row, `height` units) runs along local z and its width (one
// column, 360 / count degrees of the ring) along local x. Under the local rotation
// (270, -360 / count * c, 0) local -y turns to world +z (towards a camera in front) for c = 0
// and local z turns to world up, so the block of column c stands on the surface
// 360 / count * c degrees round the ring. Small gaps and chamfered edges keep neighbours apart.
struct RingSegment {
  int count = 12;
  float radius = 1.0f;
  float height = 1.0f;
  bool operator==(const RingSegment&) const = default;
};
// Adds (or reshapes) the ring-segment mesh `name`; meant to be called before the window opens,
// since the window builds its meshes when it starts.
void defineRingSegmentMesh(const std::string& name, const RingSegment& shape);
const std::map<std::string, RingSegment>& ringSegmentMeshes();

class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  std::string mesh = "cube";
  Material material;
};

}  // namespace eng
