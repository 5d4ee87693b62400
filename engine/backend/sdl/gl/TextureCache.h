#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/backend/sdl/gl/Gl.h"
#include "engine/backend/sdl/gl/TexturePrefetch.h"
#include "engine/render/Texture.h"

namespace eng::gl {

// GPU copies of engine textures. A texture is uploaded on first use from its CPU pixels and
// again whenever the context generation changes (the old context and its objects are gone).
class TextureCache {
 public:
  ~TextureCache();
  // A new context (after release), numbered by a generation not used before: textures stamped
  // with an older one upload again on their next use.
  void begin(int contextGeneration);
  // The GL texture for `t`, uploading it when needed; a 1x1 white texture for null or a
  // picture that cannot be read (the material's colour then shows alone).
  GLuint get(const TexturePtr& t);
  // Decodes `textures` on a thread of their own ahead of their first `get`.
  void prefetch(std::vector<TexturePtr> textures) { prefetch_.start(std::move(textures)); }
  // Drops what the prefetch decoded and nobody took (`get` decodes those itself).
  void endPrefetch() { prefetch_.stop(); }
  GLuint white() const { return white_; }
  // Whether every texel of texture `id` (one `get` gave) is opaque: sampled, its alpha is
  // exactly 1 however it is filtered.
  bool opaque(GLuint id) const { return id == white_ || opaqueIds_.count(id) > 0; }
  // Frees GPU copies of textures nobody holds any more, and decoded pictures nobody took.
  void sweep();
  // Frees everything (the context is about to go).
  void release();

 private:
  struct Entry {
    std::weak_ptr<const Texture> owner;
    GLuint id = 0;
  };
  std::unordered_map<const Texture*, Entry> entries_;
  std::unordered_set<GLuint> opaqueIds_;
  GLuint white_ = 0;
  int generation_ = -1;
  bool anisotropic_ = false;
  TexturePrefetch prefetch_;
};

// Uploads RGBA8 pixels (top row first) into a new texture; mipmapped when asked.
GLuint uploadRgba(const uint8_t* rgba, int w, int h, int rowLengthPixels, bool mipmaps, bool anisotropic);
// The same with the mip levels given (as mipLevels builds them); none: not mipmapped.
GLuint uploadRgba(const uint8_t* rgba, int w, int h, int rowLengthPixels, const std::vector<std::vector<uint8_t>>* mips,
                  bool anisotropic);
// Uploads one byte a pixel (top row first, rows packed) that samples as white with that byte
// for alpha: a text's glyph coverage, in a quarter of the memory of white RGBA8 texels.
GLuint uploadCoverage(const uint8_t* coverage, int w, int h);
// Which upload texture `id` holds: GL hands a deleted texture's name out again, so a name
// alone does not tell whether the pixels a frame samples are the last frame's.
uint32_t uploadSerial(GLuint id);

}  // namespace eng::gl
