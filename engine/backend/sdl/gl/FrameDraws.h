#pragma once

namespace eng::gl {

// Draw calls of one frame, by pass (what the benchmark prints and tests count).
struct FrameDraws {
  int sceneMeshes = 0;  // meshes drawn over the cached layer (or all of them, without one)
  int keptLayers = 0;   // of those, draws of a translucent run's kept lit layers
  int layerMeshes = 0;  // meshes drawn into the cached layer: 0 in a frame that reuses it
  int sceneOther = 0;   // backdrop, stars, layer copies, particles, world text
  int ui = 0;           // interface quads
  int regions = 0;      // damaged rectangles drawn again over the last frame; 0: the whole frame
  long pixels = 0;      // pixels drawn from the backdrop up (the stars' refresh aside)
  int samples = 0;      // of the multisampled target drawn into; 0: none
  long layerPixels = 0;  // of the cached layer's targets (the kept path's); 0: none
  int total() const { return sceneMeshes + layerMeshes + sceneOther + ui; }
};

}  // namespace eng::gl
