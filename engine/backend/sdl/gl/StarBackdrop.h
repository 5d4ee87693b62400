#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// The backdrop's gradient under each star's quad, as a whole frame drew it on the screen,
// for the kept path's refresh of the stars over an older frame (see KeptScene): what the
// stars twinkle over beside the board, without a screen-sized copy of the gradient. The
// quads lie in tiles of one small texture, read out of the screen through memory (a texture
// that is never drawn into costs a software rasteriser no wait when it is sampled).
class StarBackdrop {
 public:
  ~StarBackdrop() { release(); }
  void release();
  // Whether it holds the gradient of a screen of this size and backdrop colour.
  bool holds(int width, int height, const glm::vec4& clear) const {
    return texture_ && width == w_ && height == h_ && clear == clear_;
  }
  // Reads the pixels under `rects` (one a star, empty for a star that never shows) from the
  // read framebuffer, which holds the gradient alone.
  void capture(const std::vector<PixelRect>& rects, int width, int height, const glm::vec4& clear);
  GLuint texture() const { return texture_; }
  // Where each star's pixels lie in the texture: at its pixels on the screen plus the star's
  // two offsets here.
  const std::vector<GLint>& offsets() const { return offsets_; }

 private:
  static constexpr int kColumns = 16;
  GLuint texture_ = 0;
  int w_ = 0, h_ = 0;
  glm::vec4 clear_{0.0f};
  std::vector<GLint> offsets_;
  std::vector<uint8_t> pixels_;
};

}  // namespace eng::gl
