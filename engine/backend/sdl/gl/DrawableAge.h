#pragma once
#include <vector>

#include "engine/backend/sdl/gl/Damage.h"

namespace eng::gl {

// What the current draw surface promises of its colour buffer through a swap, and how a frame
// reaches the screen. That is the surface's own, so it is asked once per context; only a
// buffer age changes frame to frame. Only the kept path asks.
class Drawable {
 public:
  // Needs a current context.
  static Drawable probe();
  // How many frames ago the colour buffer was last drawn, as the platform promises it before
  // a frame: 0 when it does not say (the frame must be drawn whole), 1 when the last frame's
  // picture is still there, n when the picture of n frames ago is.
  int age() const;
  // Whether its depth buffer is kept through a swap too (only a pbuffer's, and a back buffer
  // that is never swapped).
  bool depthKept() const { return depthKept_; }
  // Whether frames reach the window by copy() instead of a swap (see copy()).
  bool copies() const { return keeps_ == Keeps::CopiedBack; }
  // A GLX window whose back buffer is never swapped: the window shows only what is copied
  // out of it (GLX_MESA_copy_sub_buffer), and the back buffer keeps the whole picture and
  // its depth. `rects` are the pixels that changed (origin bottom-left), `whole` the frame.
  void copy(const std::vector<PixelRect>& rects, bool whole, int width, int height) const;

 private:
  enum class Keeps { Nothing, BufferAge, LastFrame, CopiedBack };
  Keeps keeps_ = Keeps::Nothing;
  bool depthKept_ = false;
  void* display_ = nullptr;  // EGL's or Xlib's
  void* surface_ = nullptr;
  unsigned long glxDrawable_ = 0;
};

}  // namespace eng::gl
