#pragma once

namespace eng::gl {

// What the current draw surface promises of its colour buffer through a swap. That is the
// surface's own, so it is asked once per context; only a buffer age changes frame to frame.
class Drawable {
 public:
  // Needs a current context.
  static Drawable probe();
  // How many frames ago the colour buffer was last drawn, as the platform promises it before
  // a frame: 0 when it does not say (the frame must be drawn whole), 1 when the last frame's
  // picture is still there, n when the picture of n frames ago is.
  int age() const;
  // Whether its depth buffer is kept through a swap too (only a pbuffer's is).
  bool depthKept() const { return depthKept_; }

 private:
  enum class Keeps { Nothing, BufferAge, LastFrame };
  Keeps keeps_ = Keeps::Nothing;
  bool depthKept_ = false;
  void* display_ = nullptr;  // EGL's, for the buffer age
  void* surface_ = nullptr;
};

}  // namespace eng::gl
