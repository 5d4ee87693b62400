#pragma once
#include <cstdint>

#include "engine/backend/sdl/gl/Gl.h"
#include "engine/backend/sdl/gl/RenderContext.h"

namespace eng::gl {

// The kept path's board layer (see KeptScene): the backdrop's gradient and the meshes under a
// CachedLayer as last drawn, colour (alpha 1 where the board covers the backdrop, 0 beside
// it) and depth, drawn again only when one of them changed. Its targets reach from the
// screen's corner to the board's far one and are drawn with the screen's viewport: each
// pixel comes out as the screen's would (a viewport moved onto the board would round the
// vertices' window positions otherwise), and nothing beside the board is kept.
class BoardLayer {
 public:
  ~BoardLayer() { release(); }
  // The targets `width` x `height`, made (and checked) when their size differs; false when
  // this driver can't make them, and from then on until release().
  bool prepare(RenderContext& ctx, int width, int height);
  bool usable() const { return usable_; }
  // Whether the targets reach that far.
  bool covers(int width, int height) const { return fbo_ && width <= w_ && height <= h_; }
  int width() const { return w_; }
  int height() const { return h_; }
  void release();
  GLuint framebuffer() const { return fbo_; }
  GLuint colour() const { return colour_; }
  GLuint depth() const { return depth_; }
  // Whether it holds a picture, and how many times it was drawn.
  bool valid() const { return valid_; }
  uint32_t serial() const { return serial_; }
  void drawn() {
    valid_ = true;
    ++serial_;
  }

 private:
  void releaseTargets();
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int w_ = 0, h_ = 0;
  bool valid_ = false;
  bool usable_ = true;  // false once the driver refused the targets
  uint32_t serial_ = 0;
};

}  // namespace eng::gl
