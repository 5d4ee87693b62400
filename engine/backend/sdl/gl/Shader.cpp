#include "engine/backend/sdl/gl/Shader.h"

#include <optional>
#include <vector>

#include "engine/backend/sdl/gl/ProgramCache.h"
#include "engine/core/Log.h"

namespace eng::gl {

namespace {
// Nothing when the shader or program `obj` passed the step whose `status` is asked (compile or
// link); else the driver's message. Shaders and programs answer through the same signatures.
std::optional<std::string> failure(GLuint obj, GLenum status, PFNGLGETSHADERIVPROC getIv, PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint ok = 0;
  getIv(obj, status, &ok);
  if (ok) return std::nullopt;
  GLint len = 0;
  getIv(obj, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
  getLog(obj, len, nullptr, msg.data());
  return std::string(msg.data());
}

GLuint compile(GLenum stage, const std::string& src, const char* name) {
  GLuint s = glCreateShader(stage);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  if (auto msg = failure(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog)) {
    log(std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + " does not compile: " + *msg);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

Shader::~Shader() { release(); }

void Shader::release() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

bool Shader::build(GlFlavour flavour, const char* name, const char* vertexBody, const char* fragmentBody) {
  release();
  // highp in the vertex stage: with mediump, far boxes of the ring poke through near ones.
  std::string head = flavour == GlFlavour::Es30 ? "#version 300 es\n" : "#version 330 core\n";
  std::string vs = head + "precision highp float;\n" + vertexBody;
  std::string fs = head + "precision highp float;\nprecision mediump sampler2D;\n" + fragmentBody;
  if ((program_ = ProgramCache::load(vs, fs))) return true;
  GLuint v = compile(GL_VERTEX_SHADER, vs, name);
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, v);
  glAttachShader(program_, f);
  ProgramCache::prepare(program_);
  glLinkProgram(program_);
  glDeleteShader(v);
  glDeleteShader(f);
  if (auto msg = failure(program_, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog)) {
    log(std::string("shader ") + name + " does not link: " + *msg);
    release();
    return false;
  }
  ProgramCache::store(program_, vs, fs);
  return true;
}

}  // namespace eng::gl
