#pragma once
#include <string>

namespace eng::sdl {

struct WindowOptions {
  int width = 540;  // portrait, window pixels before high-DPI scaling
  int height = 960;
  std::string firstScene = "Menu";
  std::string screenshotPath;  // save frame `screenshotFrame` as PNG and exit
  int screenshotFrame = 0;
  int benchFrames = 0;         // render this many frames, print the frame-time report, exit
  std::string tracePath;       // optional trace of cues, logs, scenes ... as in headless runs
};

// Opens the window, runs the frame loop until quit; returns the process exit code.
int run(const WindowOptions& options);

}  // namespace eng::sdl
