/*
 * Puts a mesh into GPU buffers once, then draws runs of instances whose poses and colours come
 * from a buffer the caller owns and fills.
 */
#include "engine/backend/sdl/gl/GpuMesh.h"

#include <cstddef>

namespace eng::gl {

void GpuMesh::release() {
  buffers_.release();
  count_ = 0;
}

void GpuMesh::upload(const MeshData& data, GLuint instances) {
  // Only the pointer is kept: `data` must outlive every use of data().
  data_ = &data;
  buffers_.create(data.vertices.data(), data.vertices.size() * sizeof(MeshVertex), sizeof(MeshVertex),
                  {{3, offsetof(MeshVertex, position)}, {3, offsetof(MeshVertex, normal)}, {2, offsetof(MeshVertex, uv)}},
                  data.indices.data(), data.indices.size() * sizeof(uint32_t));
  count_ = static_cast<GLsizei>(data.indices.size());
  instances_ = instances;
  glBindVertexArray(buffers_.vao);
  for (GLuint k = 0; k < 9; ++k) {
    glEnableVertexAttribArray(3 + k);
    glVertexAttribDivisor(3 + k, 1);
  }
  glBindVertexArray(0);
}

void GpuMesh::draw(GLsizei first, GLsizei count) const {
  if (!buffers_.vao) return;
  glBindVertexArray(buffers_.vao);
  // Must come before the pointers below, which take the buffer bound at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  // Columns of the two matrices, then colour and emission.
  const GLint sizes[] = {4, 4, 4, 4, 3, 3, 3, 4, 1};
  // The run's start goes into the pointers, as the draw call takes no first instance: at 120 bytes
  // each, instance 2 starts at 240, its normal matrix at 304.
  size_t offset = static_cast<size_t>(first) * static_cast<size_t>(stride);
  for (GLuint k = 0; k < 9; ++k) {
    glVertexAttribPointer(3 + k, sizes[k], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    offset += static_cast<size_t>(sizes[k]) * sizeof(float);
  }
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace eng::gl
