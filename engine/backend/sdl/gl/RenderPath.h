#pragma once
#include <string>

namespace eng::gl {

// The two ways a frame is drawn.
// - Plain: the reference, the path every GPU and the browser take. Each frame is one scene
//   pass (SceneRenderer) and one interface pass over a cleared target (on a GPU a
//   multisampled one, resolved into the window and then invalidated), nothing kept from the
//   frame before.
// - Kept: a software rasteriser's (llvmpipe, SwiftShader on a desktop), which pays for every
//   pixel and every lit fragment: the board kept in a layer, the pulsing ghost's lit layers
//   kept (KeptScene), and where the window keeps its picture a frame drawn in parts over the
//   last one, only where it changed (KeptFrames). Never multisampled. Its pictures equal the
//   plain path's. choosePath picks it from what renders; Renderer::init alone makes its parts.
enum class RenderPath { Plain, Kept };

// "plain" or "kept"; false for anything else.
inline bool parseRenderPath(const std::string& name, RenderPath& out) {
  if (name == "plain")
    out = RenderPath::Plain;
  else if (name == "kept")
    out = RenderPath::Kept;
  else
    return false;
  return true;
}

inline const char* renderPathName(RenderPath path) { return path == RenderPath::Kept ? "kept" : "plain"; }

}  // namespace eng::gl
