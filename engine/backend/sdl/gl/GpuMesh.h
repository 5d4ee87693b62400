#pragma once
#include "engine/backend/sdl/gl/MeshData.h"
#include "engine/backend/sdl/gl/VertexArray.h"

namespace eng::gl {

// The GPU copy of a library mesh: position, normal and uv at attribute locations 0, 1, 2.
class GpuMesh {
 public:
  void upload(const MeshData& data);
  void release();
  void draw() const;
  const MeshData* data() const { return data_; }

 private:
  const MeshData* data_ = nullptr;
  VertexArray buffers_;
  GLsizei count_ = 0;
};

}  // namespace eng::gl
