#pragma once
// The game scene in a real window (off screen), one frame saved and read back, and the
// pixel share the screen checks use. VELNOR_SHOT_DIR keeps the screenshots for a look.
#include <cstdlib>
#include <functional>
#include <string>

#include "E2eScene.h"
#include "PngImage.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/UiRect.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace e2e {

// Share of the rectangle's pixels that pass `test`.
template <class F>
double share(const PngImage& image, const eng::ScreenRect& r, F test) {
  long n = 0, hit = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      ++n;
      hit += test(image.at(x, y));
    }
  return n ? static_cast<double>(hit) / static_cast<double>(n) : 0.0;
}

// A window run's exit code and saved frame; a screen test's fixture keeps one as its base.
struct GameShot {
  template <class F>
  double share(const eng::ScreenRect& r, F test) const {
    return e2e::share(image, r, test);
  }

  int rc = -1;
  bool loaded = false;
  PngImage image;
};

// Runs "Oyun" in a w x h window with a fresh preferences store (filled by `prefs`) and saves
// frame `shot` as "<tag>-<w>x<h>.png"; `beforeFrame` runs at the start of every frame,
// `afterFrame` once it is drawn (what it reads is what the picture shows), `setUp` once
// before the window opens (to arm a replay, say).
inline GameShot runGameWindow(int w, int h, int shot, const std::string& tag,
                              const std::function<void(eng::KeyValueStore&)>& prefs,
                              const std::function<void(int)>& beforeFrame,
                              const std::function<void()>& setUp = {},
                              const std::function<void(int)>& afterFrame = {}) {
  GameShot out;
  eng::resetProcessState();
  velnor::registerScenes();
  const testsupport::TempDir folder(tag);
  const std::string& dir = folder.path();
  eng::KeyValueStore store;
  if (!store.open(dir)) return out;
  if (prefs) prefs(store);
  auto& e = eng::engine();
  e.store = &store;
  eng::sdl::WindowOptions o;
  o.width = w;
  o.height = h;
  o.firstScene = "Oyun";
  std::string shotDir = dir;
  if (const char* keep = std::getenv("VELNOR_SHOT_DIR")) shotDir = keep;
  o.screenshotPath = shotDir + "/" + tag + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
  o.screenshotFrame = shot;
  o.beforeFrame = beforeFrame;
  if (afterFrame) o.afterFrame = [&afterFrame](int f, const eng::gl::FrameDraws&) { afterFrame(f); };
  if (setUp) setUp();
  out.rc = eng::sdl::run(o);
  out.loaded = out.image.load(o.screenshotPath);
  eng::resetProcessState();
  e.store = nullptr;
  return out;
}

}  // namespace e2e
