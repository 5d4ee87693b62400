#include "engine/backend/sdl/gl/ProgramCache.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "engine/platform/Md5.h"

namespace eng::gl {

namespace {

struct State {
  std::string folder;  // "" when binaries are not kept
  std::string driver;  // renderer and version: a binary is only offered to the driver that made it
  ProgramCache::Counts counts;
};
State& state() {
  static State s;
  return s;
}

// File: magic, format, payload length, MD5 of the payload (32 hex digits), payload.
constexpr char kMagic[4] = {'V', 'P', 'B', '1'};
constexpr size_t kHeader = 4 + 4 + 4 + 32;

std::string pathFor(const std::string& vertex, const std::string& fragment) {
  const State& s = state();
  return s.folder + "/" + md5Hex(s.driver + '\0' + vertex + '\0' + fragment) + ".bin";
}

const char* text(GLenum what) {
  const auto* t = reinterpret_cast<const char*>(glGetString(what));
  return t ? t : "";
}

}  // namespace

void ProgramCache::configure(const std::string& folder) {
  State& s = state();
  s.folder.clear();
  if (folder.empty()) return;
  // OpenGL ES 3.0 has program binaries; OpenGL 3.3 only with GL_ARB_get_program_binary, and
  // without it the count is an unknown name that leaves `formats` at 0.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  while (glGetError() != GL_NO_ERROR) {
  }
  if (formats <= 0) return;
  s.folder = folder;
  s.driver = std::string(text(GL_VENDOR)) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION);
}

GLuint ProgramCache::load(const std::string& vertex, const std::string& fragment) {
  State& s = state();
  if (s.folder.empty()) return 0;
  std::ifstream in(pathFor(vertex, fragment), std::ios::binary);
  if (!in) return 0;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() <= kHeader || std::memcmp(file.data(), kMagic, 4) != 0) return 0;
  uint32_t format = 0, length = 0;
  std::memcpy(&format, file.data() + 4, 4);
  std::memcpy(&length, file.data() + 8, 4);
  if (file.size() != kHeader + length) return 0;
  const std::string_view payload(file.data() + kHeader, length);
  if (md5Hex(payload) != std::string_view(file.data() + 12, 32)) return 0;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint program = glCreateProgram();
  glProgramBinary(program, format, payload.data(), static_cast<GLsizei>(length));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (glGetError() != GL_NO_ERROR || linked != GL_TRUE) {
    glDeleteProgram(program);
    return 0;
  }
  ++s.counts.loaded;
  return program;
}

void ProgramCache::prepare(GLuint program) {
  if (!state().folder.empty()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void ProgramCache::store(GLuint program, const std::string& vertex, const std::string& fragment) {
  State& s = state();
  if (s.folder.empty()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::string payload(static_cast<size_t>(length), '\0');
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, payload.data());
  if (written <= 0) return;
  payload.resize(static_cast<size_t>(written));
  std::string file(kMagic, 4);
  const uint32_t f = format, n = static_cast<uint32_t>(payload.size());
  file.append(reinterpret_cast<const char*>(&f), 4);
  file.append(reinterpret_cast<const char*>(&n), 4);
  file += md5Hex(payload);
  if (file.size() != kHeader) return;
  file += payload;
  // Written beside its place and renamed over it: another game starting at the same time
  // reads the old binary or the new one, never half of one.
  std::error_code ec;
  std::filesystem::create_directories(s.folder, ec);
  const std::string path = pathFor(vertex, fragment);
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(file.data(), static_cast<std::streamsize>(file.size())) || !out.flush()) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return;
  }
  ++s.counts.stored;
}

ProgramCache::Counts ProgramCache::counts() { return state().counts; }

}  // namespace eng::gl
