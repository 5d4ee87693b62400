#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace eng::gl {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;  // v = 0 at the top of a face: textures are stored top row first
};

// A mesh of the engine's library, kept on the CPU so its GPU copy can be rebuilt after a
// context loss. Triangles wind counter-clockwise seen from outside.
struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  glm::vec3 centre{0.0f};  // middle of the body in local space: what transparent sorting uses
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// The meshes MeshRenderer names: "cube", "quad", "cylinder" and the ring segments the game
// defined. Null for an unknown name.
const MeshData* libraryMesh(const std::string& name);
// The whole library by name.
const std::map<std::string, MeshData>& libraryMeshes();

// Builders (exposed for tests).
MeshData makeRingSegment(const std::string& name, const RingSegment& shape);
MeshData makeCube();
MeshData makeQuad();
MeshData makeCylinder(int segments = 48);

}  // namespace eng::gl
