/*
 * Uploads pixels into GL textures and keeps one GL copy per engine texture for the current
 * context. A lookup compares the generation stamped on the texture with the cache's own: a match
 * returns the stored handle, a mismatch takes the picture from the prefetch or loads it on the
 * spot, uploads it with mip levels and drops the CPU pixels. Uploads pass through one function
 * that numbers them, so a reused GL name can be told from its earlier use. The context must be
 * current from begin() through release().
 */
#include "engine/backend/sdl/gl/TextureCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

namespace {
// WebGL names itself ("WebKit WebGL"); the rasteriser under it (SwiftShader, say) only through
// its debug extension.
// clang-format off
EM_JS(int, webglRasteriserIsSoftware, (), {
  var gl = typeof GLctx !== "undefined" ? GLctx : null;
  var ext = gl && gl.getExtension("WEBGL_debug_renderer_info");
  var name = ext ? String(gl.getParameter(ext.UNMASKED_RENDERER_WEBGL)) : "";
  return /llvmpipe|softpipe|SwiftShader|Software/.test(name) ? 1 : 0;
});
// clang-format on
}  // namespace
#endif

namespace eng::gl {

bool softwareRenderer() {
#ifdef __EMSCRIPTEN__
  if (webglRasteriserIsSoftware()) return true;
#endif
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!r) return false;
  for (const char* sw : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
    if (std::strstr(r, sw)) return true;
  return false;
}

// Compares whole names, so an extension whose name merely contains the wanted one does not count.
bool hasGlExtension(const char* extension) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, extension) == 0) return true;
  }
  return false;
}

namespace {

// Indexed by GL texture name and shared by every upload in the process; 0 marks a name not
// uploaded here.
std::vector<uint32_t>& serials() {
  static std::vector<uint32_t> s;
  return s;
}

}  // namespace

// Makes each level from the one before, not from the full picture; a 1x1 picture gives an empty
// list. It touches no GL state, which lets the prefetch worker call it off the frame thread.
std::vector<std::vector<uint8_t>> mipLevels(const uint8_t* rgba, int w, int h, int rowLengthPixels) {
  std::vector<std::vector<uint8_t>> levels;
  const uint8_t* src = rgba;
  int sw = w, sh = h, row = rowLengthPixels;
  while (sw > 1 || sh > 1) {
    const int dw = std::max(sw / 2, 1), dh = std::max(sh / 2, 1);
    std::vector<uint8_t>& dst = levels.emplace_back(static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    for (int y = 0; y < dh; ++y) {
      // Integer edges tile the source with no gap or overlap: 5 rows into 2 give rows 0-1 and rows
      // 2-4.
      const int y0 = y * sh / dh, y1 = std::max((y + 1) * sh / dh, y0 + 1);
      for (int x = 0; x < dw; ++x) {
        const int x0 = x * sw / dw, x1 = std::max((x + 1) * sw / dw, x0 + 1);
        unsigned sum[4] = {0, 0, 0, 0};
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx)
            for (int c = 0; c < 4; ++c) sum[c] += src[(static_cast<size_t>(sy) * static_cast<size_t>(row) + static_cast<size_t>(sx)) * 4 + static_cast<size_t>(c)];
        const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
        // Adding n / 2 rounds to nearest: a sum of 42 over 4 texels gives 44 / 4 = 11, not 10.
        // Four alphas of 255 give 1022 / 4 = 255, so an opaque picture stays opaque at every
        // level.
        for (int c = 0; c < 4; ++c)
          dst[(static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>((sum[c] + n / 2) / n);
      }
    }
    // The pointer stays valid when `levels` grows: its vectors are moved, and their heap blocks
    // stay where they are. Only the caller's picture may have padded rows; from here on they are
    // packed.
    src = dst.data(), sw = dw, sh = dh, row = dw;
  }
  return levels;
}

uint32_t uploadSerial(GLuint id) { return id < serials().size() ? serials()[id] : 0u; }

GLuint uploadRgba(const uint8_t* rgba, int w, int h, int rowLengthPixels, bool mipmaps, bool anisotropic) {
  // Built here rather than by glGenerateMipmap: a software rasteriser compiles a blit program
  // for that on the first texture, a stall in the first frame.
  if (!mipmaps) return uploadRgba(rgba, w, h, rowLengthPixels, nullptr, anisotropic);
  const auto levels = mipLevels(rgba, w, h, rowLengthPixels);
  return uploadRgba(rgba, w, h, rowLengthPixels, &levels, anisotropic);
}

namespace {
// A new texture bound, its upload numbered.
GLuint newTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  static uint32_t uploads = 0;
  // Grows with 64 to spare, so that not every new name resizes the table: name 65 on a table of 65
  // makes it 129.
  if (id >= serials().size()) serials().resize(id + 64, 0u);
  serials()[id] = ++uploads;
  glBindTexture(GL_TEXTURE_2D, id);
  return id;
}
}  // namespace

GLuint uploadCoverage(const uint8_t* coverage, int w, int h) {
#ifdef __EMSCRIPTEN__
  // WebGL 2 has no texture swizzle: white texels with the coverage for alpha.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
  for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) rgba[i * 4 + 3] = coverage[i];
  return uploadRgba(rgba.data(), w, h, w, false, false);
#else
  const GLuint id = newTexture();
  // Rows are packed bytes; at GL's default alignment of 4, a row 5 pixels wide would be read as 8
  // bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, static_cast<GLenum>(GL_TEXTURE_SWIZZLE_R + c), white[c]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The default minifying filter wants mip levels, and without them the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return id;
#endif
}

GLuint uploadRgba(const uint8_t* rgba, int w, int h, int rowLengthPixels, const std::vector<std::vector<uint8_t>>* mips,
                  bool anisotropic) {
  const GLuint id = newTexture();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLengthPixels == w ? 0 : rowLengthPixels);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Back to packed rows: the mip levels below and uploadCoverage rely on it.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mips) {
    int level = 1;
    // Halves exactly as mipLevels does, so level n finds its pixels at index n - 1: 5x3 goes to
    // 2x1, then 1x1.
    for (int lw = w, lh = h; lw > 1 || lh > 1; ++level) {
      lw = std::max(lw / 2, 1), lh = std::max(lh / 2, 1);
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, (*mips)[static_cast<size_t>(level - 1)].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return id;
}

TextureCache::~TextureCache() { release(); }

void TextureCache::begin(int contextGeneration) {
  generation_ = contextGeneration;
  const uint8_t px[4] = {255, 255, 255, 255};
  white_ = uploadRgba(px, 1, 1, 1, false, false);
  // On a software rasteriser anisotropic filtering costs about half the frame for a barely
  // visible gain; trilinear mipmaps alone look nearly the same there.
  anisotropic_ = hasGlExtension("GL_EXT_texture_filter_anisotropic") && !softwareRenderer();
}

GLuint TextureCache::get(const TexturePtr& t) {
  if (!t) return white_;
  // A current stamp with handle 0 is a picture that failed to load in this context: it stays white
  // and is not tried again.
  if (t->gpuGeneration == generation_) return t->gpuHandle ? t->gpuHandle : white_;
  // A texture at the address of a dead one: drop the dead one's copy first.
  auto it = entries_.find(t.get());
  if (it != entries_.end()) {
    if (it->second.id) glDeleteTextures(1, &it->second.id);
    // GL may give this name to a translucent texture next, which would then pass for opaque.
    opaqueIds_.erase(it->second.id);
    entries_.erase(it);
  }
  // Stamped before loading, so that a failure is remembered too.
  t->gpuGeneration = generation_;
  t->gpuHandle = 0;
  // May wait for the worker if it is decoding this very picture.
  auto ready = prefetch_.take(*t);
  if (ready) t->adoptPixels(std::move(ready->pixels));
  if (!t->loadPixels() || t->width() <= 0 || t->height() <= 0) return white_;
  bool opaque = true;
  if (ready) {
    t->gpuHandle = uploadRgba(t->pixels().data(), t->width(), t->height(), t->width(), &ready->mips, anisotropic_);
    opaque = ready->opaque;
  } else {
    t->gpuHandle = uploadRgba(t->pixels().data(), t->width(), t->height(), t->width(), true, anisotropic_);
    const auto& px = t->pixels();
    // Looks at alpha bytes only and stops at the first below 255; it has to run before the pixels
    // are dropped.
    for (size_t i = 3; i < px.size() && opaque; i += 4) opaque = px[i] == 255;
  }
  if (opaque) opaqueIds_.insert(t->gpuHandle);
  t->dropPixels();  // the GPU holds them now
  entries_[t.get()] = {t, t->gpuHandle};
  return t->gpuHandle;
}

void TextureCache::sweep() {
  // Queued items hold their textures, which would keep the owners below from expiring.
  prefetch_.stop();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      opaqueIds_.erase(it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextureCache::release() {
  prefetch_.stop();
  // Textures keep their stale stamps: the next begin() brings a generation none of them has.
  for (auto& [t, e] : entries_)
    if (e.id) glDeleteTextures(1, &e.id);
  entries_.clear();
  opaqueIds_.clear();
  if (white_) glDeleteTextures(1, &white_);
  white_ = 0;
}

}  // namespace eng::gl
