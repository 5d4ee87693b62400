#pragma once
#include <functional>
#include <string>

namespace eng::sdl {

struct WindowOptions {
  int width = 540;  // portrait, window pixels before high-DPI scaling
  int height = 960;
  std::string title = "Velnor";
  std::string firstScene = "Menu";
  std::string screenshotPath;  // save frame `screenshotFrame` as PNG and exit
  int screenshotFrame = 0;
  int benchFrames = 0;         // render this many frames, print the frame-time report, exit
  std::string tracePath;       // optional trace of cues, logs, scenes ... as in headless runs
  // Called at the start of every frame, before the window's events are read, with the index
  // of the frame about to run (tests push events from here).
  std::function<void(int frame)> beforeFrame;
};

// Opens the window, runs the frame loop until quit; returns the process exit code.
// Screenshot and benchmark runs step the game by a fixed 1/60 s so their frames repeat.
int run(const WindowOptions& options);

}  // namespace eng::sdl
