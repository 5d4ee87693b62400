/*
 * Keeps ring shapes by name in a function-local static, which is built on first use, even during
 * static initialization.
 */
#include "engine/render/MeshRenderer.h"

namespace eng {

namespace {
std::map<std::string, RingSegment>& rings() {
  static std::map<std::string, RingSegment> r;
  return r;
}
}  // namespace

void defineRingSegmentMesh(const std::string& name, const RingSegment& shape) { rings()[name] = shape; }

const std::map<std::string, RingSegment>& ringSegmentMeshes() { return rings(); }

}  // namespace eng
