#include "engine/backend/sdl/gl/DrawableAge.h"

#include <epoxy/egl.h>

#ifndef EGL_BUFFER_AGE_EXT
#define EGL_BUFFER_AGE_EXT 0x313D
#endif

namespace eng::gl {

int drawableAge(bool* depthKept) {
  if (depthKept) *depthKept = false;
  // Only EGL surfaces say (GLX, WGL: the frame is drawn whole).
  if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) return 0;
  EGLDisplay dpy = eglGetCurrentDisplay();
  EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  if (dpy == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return 0;
  EGLint value = 0;
  if (epoxy_has_egl_extension(dpy, "EGL_EXT_buffer_age") || epoxy_has_egl_extension(dpy, "EGL_KHR_partial_update"))
    return eglQuerySurface(dpy, surface, EGL_BUFFER_AGE_EXT, &value) && value > 0 ? value : 0;
  // A surface that keeps its colour buffer through a swap.
  if (eglQuerySurface(dpy, surface, EGL_SWAP_BEHAVIOR, &value) && value == EGL_BUFFER_PRESERVED) return 1;
  // A pbuffer (an off-screen window): swapping one has no effect at all (EGL 1.4), so
  // it holds what was drawn last. Only a pbuffer answers EGL_LARGEST_PBUFFER; any other
  // surface leaves the value as it was.
  constexpr EGLint kUnset = -12345;
  value = kUnset;
  if (eglQuerySurface(dpy, surface, EGL_LARGEST_PBUFFER, &value) && value != kUnset) {
    if (depthKept) *depthKept = true;
    return 1;
  }
  return 0;
}

}  // namespace eng::gl
