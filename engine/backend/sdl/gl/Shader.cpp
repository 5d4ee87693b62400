#include "engine/backend/sdl/gl/Shader.h"

#include <vector>

#include "engine/core/Log.h"

namespace eng::gl {

namespace {
GLuint compile(GLenum stage, const std::string& src, const char* name) {
  GLuint s = glCreateShader(stage);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log(std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
        " does not compile: " + msg.data());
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
  glLinkProgram(program_);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(program_, len, nullptr, msg.data());
    log(std::string("shader ") + name + " does not link: " + msg.data());
    release();
    return false;
  }
  return true;
}

}  // namespace eng::gl
