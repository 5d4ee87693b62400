#pragma once
// The one place that says where GL comes from: libepoxy on the desktop (it must come before
// any other GL header); an Android build would include <GLES3/gl3.h> here instead.
#include <epoxy/gl.h>

namespace eng::gl {

// True for the software rasterisers (Mesa's llvmpipe and softpipe, SwiftShader): they pay per
// sample for multisampling and anisotropic filtering, which a GPU does nearly for free.
// Needs a current context.
bool softwareRenderer();

// Takes every error GL has pending (so that the next check sees only its own): whether there
// was none.
inline bool clearGlErrors() {
  bool none = true;
  while (glGetError() != GL_NO_ERROR) none = false;
  return none;
}

}  // namespace eng::gl
