#include "engine/backend/sdl/gl/DrawableAge.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
namespace eng::gl {

// A WebGL canvas keeps nothing between frames (it is not made to preserve its buffer): every
// frame is drawn whole.
Drawable Drawable::probe() { return {}; }

int Drawable::age() const { return 0; }

void Drawable::copy(const std::vector<PixelRect>&, bool, int, int) const {}

}  // namespace eng::gl
#else
#include <epoxy/egl.h>
#ifndef __ANDROID__
#include <epoxy/glx.h>
#endif

#ifndef EGL_BUFFER_AGE_EXT
#define EGL_BUFFER_AGE_EXT 0x313D
#endif

namespace eng::gl {

#ifndef __ANDROID__
namespace {
// Whether the back buffer still holds what it held before each of three swaps (a colour of
// its own each time, too dark to see): a driver that hands out another buffer after a swap
// shows an older one or none. The window is left black.
bool swapKeepsBackBuffer(Display* dpy, GLXDrawable drawable) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  bool kept = true;
  for (int k = 1; k <= 3 && kept; ++k) {
    glClearColor(0.0f, 0.0f, static_cast<float>(k) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(dpy, drawable);
    uint8_t px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    kept = px[0] == 0 && px[1] == 0 && px[2] == k;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return kept;
}
}  // namespace
#endif

Drawable Drawable::probe() {
  Drawable d;
  // EGL surfaces say what they keep; without a current EGL context the context is GLX's.
  if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) {
#ifndef __ANDROID__
    // A GLX window says nothing of what it keeps through a swap (Mesa has no
    // GLX_EXT_buffer_age). Mesa's software driver copies the back buffer to the window and
    // keeps it, which a few swaps at start show; otherwise, where the server can be given
    // part of a back buffer (GLX_MESA_copy_sub_buffer), the back buffer is never swapped and
    // keeps everything. VELNOR_X11_KEEP=swap|copy|none takes one way, to compare.
    if (glXGetCurrentContext()) {
      Display* dpy = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      if (!dpy || !drawable) return d;
      const char* env = std::getenv("VELNOR_X11_KEEP");
      const std::string ask = env ? env : "";
      const bool canCopy = epoxy_has_glx_extension(dpy, DefaultScreen(dpy), "GLX_MESA_copy_sub_buffer");
      // The depth buffer is no part of a swap on either way.
      d.depthKept_ = true;
      if (ask == "swap" || (ask.empty() && swapKeepsBackBuffer(dpy, drawable))) {
        d.keeps_ = Keeps::LastFrame;
      } else if ((ask == "copy" || ask.empty()) && canCopy) {
        d.keeps_ = Keeps::CopiedBack;
        d.display_ = dpy;
        d.glxDrawable_ = drawable;
      } else {
        d.depthKept_ = false;
      }
      return d;
    }
#endif
    return d;
  }
  EGLDisplay dpy = eglGetCurrentDisplay();
  EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  if (dpy == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return d;
  d.display_ = dpy;
  d.surface_ = surface;
  EGLint value = 0;
  if (epoxy_has_egl_extension(dpy, "EGL_EXT_buffer_age") || epoxy_has_egl_extension(dpy, "EGL_KHR_partial_update")) {
    d.keeps_ = Keeps::BufferAge;
    return d;
  }
  // A surface that keeps its colour buffer through a swap.
  if (eglQuerySurface(dpy, surface, EGL_SWAP_BEHAVIOR, &value) && value == EGL_BUFFER_PRESERVED) {
    d.keeps_ = Keeps::LastFrame;
    return d;
  }
  // A pbuffer (an off-screen window): swapping one has no effect at all (EGL 1.4), so
  // it holds what was drawn last. Only a pbuffer answers EGL_LARGEST_PBUFFER; any other
  // surface leaves the value as it was.
  constexpr EGLint kUnset = -12345;
  value = kUnset;
  if (eglQuerySurface(dpy, surface, EGL_LARGEST_PBUFFER, &value) && value != kUnset) {
    d.keeps_ = Keeps::LastFrame;
    d.depthKept_ = true;
  }
  return d;
}

int Drawable::age() const {
  switch (keeps_) {
    case Keeps::Nothing: return 0;
    case Keeps::LastFrame:
    case Keeps::CopiedBack: return 1;
    case Keeps::BufferAge: {
      EGLint value = 0;
      return eglQuerySurface(display_, surface_, EGL_BUFFER_AGE_EXT, &value) && value > 0 ? value : 0;
    }
  }
  return 0;
}

void Drawable::copy(const std::vector<PixelRect>& rects, bool whole, int width, int height) const {
#ifndef __ANDROID__
  if (keeps_ != Keeps::CopiedBack) return;
  auto* dpy = static_cast<Display*>(display_);
  // Each copy flushes GL and sends its pixels to the server.
  if (whole) {
    glXCopySubBufferMESA(dpy, glxDrawable_, 0, 0, width, height);
    return;
  }
  for (const PixelRect& r : rects)
    if (!r.empty()) glXCopySubBufferMESA(dpy, glxDrawable_, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
#endif
}

}  // namespace eng::gl
#endif
