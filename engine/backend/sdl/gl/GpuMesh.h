#pragma once
#include "engine/backend/sdl/gl/Gl.h"
#include "engine/backend/sdl/gl/MeshData.h"

namespace eng::gl {

// The GPU copy of a library mesh: position, normal and uv at attribute locations 0, 1, 2.
class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void upload(const MeshData& data);
  void release();
  void draw() const;
  const MeshData* data() const { return data_; }

 private:
  const MeshData* data_ = nullptr;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace eng::gl
