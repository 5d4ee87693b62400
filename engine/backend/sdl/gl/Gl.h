#pragma once
// The one place that says where GL comes from: libepoxy on the desktop (it must come before
// any other GL header); OpenGL ES 3.0 itself in the browser (WebGL2) and on Android, whose
// calls are linked, not looked up.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#define VELNOR_GL_ES_ONLY 1
#define GL_BACK_LEFT 0x0402  // desktop GL's name, asked only of a desktop context
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

// True for the software rasterisers (Mesa's llvmpipe and softpipe, SwiftShader): they pay per
// sample for multisampling and anisotropic filtering, which a GPU does nearly for free.
// Needs a current context.
bool softwareRenderer();

// Whether the context names `extension` (asked of GL itself, one name at a time, as both
// core 3.3 and ES 3.0 answer).
bool hasGlExtension(const char* extension);

// Takes every error GL has pending (so that the next check sees only its own): whether there
// was none.
inline bool clearGlErrors() {
  bool none = true;
  while (glGetError() != GL_NO_ERROR) none = false;
  return none;
}

}  // namespace eng::gl
