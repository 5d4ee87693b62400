#pragma once
// The browser owns the frame loop: the window backend's frames run from its animation
// frames, and the page's visibility is the app's pause.

#include <functional>
#include <memory>

#include "engine/backend/sdl/SdlApp.h"

namespace eng::web {

// Runs `app` (already init()ed) a frame at each of the browser's animation frames, from now
// until it ends, and returns at once. Hiding the page pauses the app and its sound straight
// away (the browser runs no frames for a hidden page); showing it again resumes it. `ended`
// is called with the exit code once the app has ended and shut down.
void runInPage(std::unique_ptr<sdl::SdlApp> app, std::function<void(int exitCode)> ended);

}  // namespace eng::web
