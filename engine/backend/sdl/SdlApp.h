#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/gl/FrameDraws.h"
#include "engine/backend/sdl/gl/RenderPath.h"

namespace eng {
class DesktopAdService;
}

namespace eng::sdl {

struct WindowOptions {
  int width = 540;  // portrait, window pixels before high-DPI scaling
  int height = 960;
  std::string title = "Velnor";
  std::string firstScene;  // "" opens the engine's start scene
  std::string screenshotPath;  // save frame `screenshotFrame` as PNG and exit
  int screenshotFrame = 0;
  int benchFrames = 0;         // render this many frames, print the frame-time report, exit
  std::string tracePath;       // optional trace of cues, logs, scenes ... as in headless runs
  // Called at the start of every frame, before the window's events are read, with the index
  // of the frame about to run (tests push events from here).
  std::function<void(int frame)> beforeFrame;
  // The desktop advert network: its adverts are shown over the game in this window.
  DesktopAdService* adNetwork = nullptr;
  // Called after every rendered frame with its draw calls (tests count them).
  std::function<void(int frame, const gl::FrameDraws& draws)> afterFrame;
  // The render path (see gl::RenderPath); none: the driver's (kept on a software rasteriser).
  // The plain path is the picture the kept one must equal (tests compare the two).
  std::optional<gl::RenderPath> renderPath;
  // The kept path with every frame drawn whole, the cached layer whole whenever it changes:
  // the picture its frames drawn in parts must equal exactly (tests compare the two).
  bool wholeFrames = false;
  // Samples of the plain path's multisampled target (0: none); none: the driver's (see openWindow).
  std::optional<int> samples;
};

// The desktop window backend as a re-entrant frame, so that a platform owning the loop can
// drive it: init() once, step() once a frame while it returns true, shutdown() once (the
// destructor calls it when nobody did). Screenshot and benchmark runs step the game by a
// fixed 1/60 s so their frames repeat.
class SdlApp {
 public:
  explicit SdlApp(WindowOptions options);
  ~SdlApp();
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window and the sound device and loads the first scene; false when the app
  // cannot start (shutdown() then gives the exit code).
  bool init();
  // One frame: events, the engine's frame, rendering, the swap and the wait for the next
  // frame's time (a sleep, never a spin). False when the app should end.
  bool step();
  // The platform hid or showed the app (a browser tab): paused and silent while hidden, at
  // once, for a platform that runs no frame while the app is hidden.
  void setHidden(bool hidden);
  // Frees everything init() made; returns the process exit code. Safe to call twice.
  int shutdown();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// init(), step() until it returns false, shutdown(): the desktop program's loop.
int run(const WindowOptions& options);

}  // namespace eng::sdl
