#pragma once
#include <string>
#include <vector>

#include "engine/backend/sdl/gl/FrameDraws.h"

namespace eng::sdl {

// Frame times of a benchmark run, split into the engine's update and the rendering.
struct FrameStats {
  std::vector<double> updateMs, renderMs;
  std::vector<int> draws, sceneDraws, uiDraws, regions, pixels;  // per frame
  int screenPixels = 1;
  // Room for every frame of the run up front: the counts of a benchmark run are not to include
  // its own lists growing.
  void reserve(size_t frames) {
    for (auto* v : {&updateMs, &renderMs}) v->reserve(frames);
    for (auto* v : {&draws, &sceneDraws, &uiDraws, &regions, &pixels}) v->reserve(frames);
  }
  void addDraws(const gl::FrameDraws& d) {
    draws.push_back(d.total());
    regions.push_back(d.regions);
    pixels.push_back(static_cast<int>(d.pixels));
    sceneDraws.push_back(d.sceneMeshes + d.layerMeshes);
    uiDraws.push_back(d.ui);
  }

  // Whole-run figures from the first steady frame (after the warm-up) to the last.
  int steadyFrames = 0;
  double cpuSeconds = 0.0, wallSeconds = 0.0;
  double launchToFirstFrameMs = -1.0;       // -1: the launcher gave no start time
  long long allocsTotal = -1, allocsOurs = -1;  // -1: no allocation counter preloaded
  double anonymousMb = -1.0;

  // The p-th percentile (0..100) by nearest rank; 0 for no samples.
  static double percentile(std::vector<double> v, double p);
  // "frames N  update median X ms p99 Y ms  render median ... total median ..."
  std::string report(int width, int height) const;
  // The steady-frame figures: CPU, frames per second, draw calls, allocations a frame, launch
  // to first frame, anonymous memory.
  std::string steadyReport() const;
};

}  // namespace eng::sdl
