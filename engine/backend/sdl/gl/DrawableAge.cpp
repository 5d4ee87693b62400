#include "engine/backend/sdl/gl/DrawableAge.h"

#include <cstdlib>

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

Drawable Drawable::probe() {
  Drawable d;
  // EGL surfaces say what they keep; without a current EGL context the context is GLX's.
  if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) {
#ifndef __ANDROID__
    // A GLX window keeps nothing through a swap (Mesa has no GLX_EXT_buffer_age), but where
    // the server can be given a part of the back buffer, the back buffer is never swapped and
    // keeps everything. VELNOR_NO_COPY_SUB_BUFFER=1 swaps as before, to compare.
    if (glXGetCurrentContext()) {
      Display* dpy = glXGetCurrentDisplay();
      const GLXDrawable drawable = glXGetCurrentDrawable();
      const char* off = std::getenv("VELNOR_NO_COPY_SUB_BUFFER");
      if (dpy && drawable && !(off && *off == '1') &&
          epoxy_has_glx_extension(dpy, DefaultScreen(dpy), "GLX_MESA_copy_sub_buffer")) {
        d.keeps_ = Keeps::CopiedBack;
        d.depthKept_ = true;
        d.display_ = dpy;
        d.glxDrawable_ = drawable;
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
