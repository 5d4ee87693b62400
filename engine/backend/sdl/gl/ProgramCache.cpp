#include "engine/backend/sdl/gl/ProgramCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <zlib.h>

#include "engine/platform/AtomicFile.h"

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

// File: magic, format, key length, payload length, CRC-32 of key and payload, the key (the
// driver and both sources), payload. A CRC, not a cryptographic digest: the programs' first
// frame needs no crypto library (damage is all it looks for), and the key kept whole makes a
// file found under another key's name a miss.
constexpr char kMagic[4] = {'V', 'P', 'B', '2'};
constexpr size_t kHeader = 4 + 4 + 4 + 4 + 4;

uint32_t crc(std::string_view bytes, uint32_t start = 0) {
  return static_cast<uint32_t>(crc32_z(start, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string keyFor(const std::string& vertex, const std::string& fragment) {
  return state().driver + '\0' + vertex + '\0' + fragment;
}

std::string pathFor(const std::string& key) {
  char name[32];
  std::snprintf(name, sizeof name, "%08x-%zx.bin", crc(key), key.size());
  return state().folder + "/" + name;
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
  clearGlErrors();
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  clearGlErrors();
  if (formats <= 0) return;
  s.folder = folder;
  s.driver = std::string(text(GL_VENDOR)) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION);
}

GLuint ProgramCache::load(const std::string& vertex, const std::string& fragment) {
  State& s = state();
  if (s.folder.empty()) return 0;
  const std::string key = keyFor(vertex, fragment);
  const auto read = readWholeFile(pathFor(key));
  if (!read) return 0;
  const std::string& file = *read;
  if (file.size() <= kHeader || std::memcmp(file.data(), kMagic, 4) != 0) return 0;
  uint32_t format = 0, keyLength = 0, length = 0, sum = 0;
  std::memcpy(&format, file.data() + 4, 4);
  std::memcpy(&keyLength, file.data() + 8, 4);
  std::memcpy(&length, file.data() + 12, 4);
  std::memcpy(&sum, file.data() + 16, 4);
  if (file.size() != kHeader + static_cast<size_t>(keyLength) + length || keyLength != key.size()) return 0;
  const std::string_view stored(file.data() + kHeader, keyLength), payload(file.data() + kHeader + keyLength, length);
  if (stored != key || crc(payload, crc(stored)) != sum) return 0;
  clearGlErrors();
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
  const std::string key = keyFor(vertex, fragment);
  std::string file(kMagic, 4);
  const uint32_t f = format, k = static_cast<uint32_t>(key.size()), n = static_cast<uint32_t>(payload.size()),
                 sum = crc(payload, crc(key));
  for (const uint32_t* v : {&f, &k, &n, &sum}) file.append(reinterpret_cast<const char*>(v), 4);
  file += key;
  file += payload;
  // Replaced whole: another game starting at the same time reads the old binary or the new
  // one, never half of one.
  std::error_code ec;
  std::filesystem::create_directories(s.folder, ec);
  if (!writeFileAtomically(pathFor(key), file)) return;
  ++s.counts.stored;
}

ProgramCache::Counts ProgramCache::counts() { return state().counts; }

}  // namespace eng::gl
