#pragma once
#include <cstddef>
#include <initializer_list>

#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// A vertex array with its vertex buffer and, when indexed, its index buffer: made together,
// deleted together (on release or with the object).
struct VertexArray {
  // Float attribute at the location of its place in the layout list.
  struct Attribute {
    GLint components;
    size_t offset;  // bytes into a vertex
  };

  VertexArray() = default;
  ~VertexArray() { release(); }
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  // Uploads the vertices (and indices, when given) for drawing as they are; a null `vertices`
  // leaves the vertex buffer empty for streaming. `stride` 0: the layout is tightly packed.
  void create(const void* vertices, size_t vertexBytes, GLsizei stride, std::initializer_list<Attribute> layout,
              const void* indices = nullptr, size_t indexBytes = 0);
  void release();

  GLuint vao = 0, vbo = 0, ibo = 0;
};

}  // namespace eng::gl
