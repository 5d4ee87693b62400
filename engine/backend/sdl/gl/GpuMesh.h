#pragma once
#include "engine/backend/sdl/gl/MeshData.h"
#include "engine/backend/sdl/gl/VertexArray.h"

namespace eng::gl {

// The GPU copy of a library mesh: position, normal and uv at attribute locations 0, 1, 2;
// per instance from `instances` the model matrix (3-6), the normal matrix (7-9), the colour
// (10) and the emission (11), kInstanceFloats floats an instance.
class GpuMesh {
 public:
  static constexpr int kInstanceFloats = 16 + 9 + 4 + 1;
  void upload(const MeshData& data, GLuint instances);
  void release();
  // Instances first .. first + count - 1 of the instance buffer.
  void draw(GLsizei first, GLsizei count) const;
  const MeshData* data() const { return data_; }

 private:
  const MeshData* data_ = nullptr;
  VertexArray buffers_;
  GLsizei count_ = 0;
  GLuint instances_ = 0;
};

}  // namespace eng::gl
