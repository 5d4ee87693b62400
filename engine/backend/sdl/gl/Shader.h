#pragma once
#include <string>

#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// Which GL flavour the context speaks; decides the #version line of every shader.
enum class GlFlavour { Core33, Es30 };

// A linked program built from one source per stage; the version and precision lines are
// prepended at load time so the same text serves OpenGL 3.3 core and OpenGL ES 3.0.
class Shader {
 public:
  Shader() = default;
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Compiles and links; on failure logs the driver's message and returns false.
  bool build(GlFlavour flavour, const char* name, const char* vertexBody, const char* fragmentBody);
  void release();
  void use() const { glUseProgram(program_); }
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
};

}  // namespace eng::gl
