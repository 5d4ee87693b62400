#pragma once
// A scene of the game in the window for a fixed number of frames (fixed steps, as a benchmark
// run has them), on a fresh store in a temporary folder that is removed after.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "E2eScene.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/KeyValueStore.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace e2e {

// `afterFrame` after each frame; the program's exit code, -1 when the store did not open.
// `path`: the render path (the kept one unless told); `wholeFrames`: every frame of the kept
// path drawn whole (see WindowOptions); `beforeFrame` before each; `samples`: the plain path's
// multisampling (none: the driver's).
inline int runGameScene(const std::string& tag, const std::string& scene, int frames,
                        std::function<void(int, const eng::gl::FrameDraws&)> afterFrame, bool wholeFrames = false,
                        std::function<void(int)> beforeFrame = {},
                        eng::gl::RenderPath path = eng::gl::RenderPath::Kept, std::optional<int> samples = std::nullopt) {
  eng::resetProcessState();
  velnor::registerScenes();
  const testsupport::TempDir dir(tag);
  int rc = -1;
  {
    eng::KeyValueStore store;
    if (store.open(dir.path())) {
      eng::engine().store = &store;
      eng::sdl::WindowOptions o;
      o.firstScene = scene;
      o.benchFrames = frames;
      o.afterFrame = std::move(afterFrame);
      o.wholeFrames = wholeFrames;
      o.renderPath = path;
      o.samples = samples;
      o.beforeFrame = std::move(beforeFrame);
      rc = eng::sdl::run(o);
      eng::resetProcessState();
      eng::engine().store = nullptr;
    }
  }
  return rc;
}

}  // namespace e2e
