#include "engine/backend/sdl/gl/DrawableAge.h"

#include <epoxy/egl.h>

#ifndef EGL_BUFFER_AGE_EXT
#define EGL_BUFFER_AGE_EXT 0x313D
#endif

namespace eng::gl {

Drawable Drawable::probe() {
  Drawable d;
  // Only EGL surfaces say (GLX, WGL: every frame is drawn whole).
  if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) return d;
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
    case Keeps::LastFrame: return 1;
    case Keeps::BufferAge: {
      EGLint value = 0;
      return eglQuerySurface(display_, surface_, EGL_BUFFER_AGE_EXT, &value) && value > 0 ? value : 0;
    }
  }
  return 0;
}

}  // namespace eng::gl
