/*
 * Creates and frees a vertex array together with its buffers. create() drops what the object held
 * before, then binds the new vertex array first, because the index buffer binding and the
 * attribute pointers are recorded in whichever array is bound.
 */
#include "engine/backend/sdl/gl/VertexArray.h"

namespace eng::gl {

void VertexArray::create(const void* vertices, size_t vertexBytes, GLsizei stride, std::initializer_list<Attribute> layout,
                         const void* indices, size_t indexBytes) {
  release();
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  if (vertices) glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
  if (indices) {
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
  }
  GLuint location = 0;
  for (const Attribute& a : layout) {
    glEnableVertexAttribArray(location);
    // The pointer argument is a byte offset into the vertex buffer bound above, not an address.
    glVertexAttribPointer(location, a.components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset));
    ++location;
  }
  glBindVertexArray(0);
}

void VertexArray::release() {
  if (ibo) glDeleteBuffers(1, &ibo);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  vao = vbo = ibo = 0;
}

}  // namespace eng::gl
