#include "engine/backend/web/WebLoop.h"

#include <utility>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/backend/web/WebStorage.h"

namespace eng::web {

namespace {

struct Running {
  std::unique_ptr<sdl::SdlApp> app;
  std::function<void(int)> ended;
};
Running* running = nullptr;  // one game a page

void frame() {
  logStorageFailures();
  if (running->app->step()) return;
  emscripten_cancel_main_loop();
  emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
  const int rc = running->app->shutdown();
  auto ended = std::move(running->ended);
  delete running;
  running = nullptr;
  if (ended) ended(rc);
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (running) running->app->setHidden(e->hidden != 0);
  return EM_FALSE;  // the window backend hears of it too
}

}  // namespace

void runInPage(std::unique_ptr<sdl::SdlApp> app, std::function<void(int exitCode)> ended) {
  running = new Running{std::move(app), std::move(ended)};
  emscripten_set_visibilitychange_callback(nullptr, false, visibilityChanged);
  // 0 frames a second: the browser's requestAnimationFrame paces it (the display's rate).
  emscripten_set_main_loop(frame, 0, false);
}

}  // namespace eng::web
