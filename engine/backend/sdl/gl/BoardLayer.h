#pragma once
#include <cstdint>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/Gl.h"
#include "engine/backend/sdl/gl/RenderContext.h"

namespace eng::gl {

// The kept path's board layer (see KeptScene): the backdrop's gradient and the meshes under a
// CachedLayer as last drawn, colour (alpha 1 where the board covers the backdrop, 0 beside
// it) and depth, drawn again only when one of them changed. Its targets cover only the
// board's rectangle of the screen (`area`): it is drawn with the screen's viewport moved by
// the area's corner, so each of its pixels is the screen's pixel there.
class BoardLayer {
 public:
  ~BoardLayer() { release(); }
  // The targets over `area` of a screen of this size, made (and checked) when either
  // differs; false when this driver can't make them, and from then on until release().
  bool prepare(RenderContext& ctx, const PixelRect& area);
  bool usable() const { return usable_; }
  // Whether the targets were made for this screen and hold `r`.
  bool covers(const RenderContext& ctx, const PixelRect& r) const {
    return fbo_ && screenW_ == ctx.width && screenH_ == ctx.height && r.x0 >= area_.x0 && r.y0 >= area_.y0 &&
           r.x1 <= area_.x1 && r.y1 <= area_.y1;
  }
  const PixelRect& area() const { return area_; }
  // Binds the layer's framebuffer for drawing, the screen's viewport moved with it.
  void bindForDrawing(const RenderContext& ctx) const;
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
  PixelRect area_;
  int screenW_ = 0, screenH_ = 0;
  bool valid_ = false;
  bool usable_ = true;  // false once the driver refused the targets
  uint32_t serial_ = 0;
};

}  // namespace eng::gl
