/*
 * Copies a mesh's vertices and indices into GPU buffers and draws them as indexed triangles.
 */
#include "engine/backend/sdl/gl/GpuMesh.h"

#include <cstddef>

namespace eng::gl {

void GpuMesh::release() {
  buffers_.release();
  count_ = 0;
}

void GpuMesh::upload(const MeshData& data) {
  // Only the address is kept, so the mesh data must outlive its use through data().
  data_ = &data;
  buffers_.create(data.vertices.data(), data.vertices.size() * sizeof(MeshVertex), sizeof(MeshVertex),
                  {{3, offsetof(MeshVertex, position)}, {3, offsetof(MeshVertex, normal)}, {2, offsetof(MeshVertex, uv)}},
                  data.indices.data(), data.indices.size() * sizeof(uint32_t));
  count_ = static_cast<GLsizei>(data.indices.size());
}

void GpuMesh::draw() const {
  if (!buffers_.vao) return;
  glBindVertexArray(buffers_.vao);
  // The null pointer is offset 0 into the bound index buffer.
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace eng::gl
