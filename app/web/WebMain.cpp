// velnor in the browser: the game on a WebGL2 canvas, its frames the browser's, its data folder
// in IndexedDB (mounted and loaded by the page before main), HTTP through fetch.
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <emscripten/emscripten.h>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "engine/backend/web/FetchHttpService.h"
#include "engine/backend/web/WebLoop.h"
#include "engine/backend/web/WebPage.h"
#include "engine/backend/web/WebStorage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/DesktopReviewService.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Vibration.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiRect.h"
#include "replay/OyunKaydi.h"
#include "scenes/Scenes.h"

namespace {

void logLine(const std::string& l) { eng::log(l); }

EM_JS(void, gameEndedJs, (int code), { Module.velnorEnded(code); });
EM_JS(void, frameDrawnJs, (int draws, int ui), { Module.velnorFrames.drawn(draws, ui); });

// The page address's ad=NAME=VALUE settings (the desktop's --ad), one a line; malloc'd.
EM_JS(char*, adSettingsJs, (), {
  return allocateUTF8(new URLSearchParams(location.search).getAll("ad").join("\n"));
});

eng::DesktopAdSettings adSettings() {
  eng::DesktopAdSettings settings;
  char* text = adSettingsJs();
  std::istringstream lines(text);
  std::free(text);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    std::string why;
    if (eq == std::string::npos || !eng::parseAdSetting(line.substr(0, eq), line.substr(eq + 1), settings, why))
      eng::log("page setting ad=" + line + " ignored: " + (why.empty() ? "needs NAME=VALUE" : why));
  }
  return settings;
}

// What the page's game is made of, for as long as the page lives.
struct PageGame {
  eng::sdl::SdlSystem system;
  eng::KeyValueStore store;
  eng::web::FetchHttpService http;
  eng::LoggingVibration vibration{logLine};
  std::unique_ptr<eng::DesktopAdService> ads;
  std::unique_ptr<eng::DesktopReviewService> review;
};

}  // namespace

// For the page's tests and tools (the page's own calls, through Module.ccall), each answering
// in the frames between the browser's animation frames.

// The state a headless run dumps (scene, preferences, texts, panels, the game's fields), as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velnor_state() {
  static std::string text;
  text = eng::dumpState().dump();
  return text.c_str();
}

// Where the interface object `name` is on the canvas, in the canvas's pixels from its
// top-left corner ({"x","y","w","h"}); "null" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velnor_rect(const char* name) {
  static std::string text;
  eng::GameObject* g = eng::find(name);
  eng::UiRect* r = g && g->activeInHierarchy() ? g->getComponent<eng::UiRect>() : nullptr;
  if (!r) return "null";
  const eng::ScreenRect s = r->screenRect();
  const float top = static_cast<float>(eng::engine().screenHeight) - s.y - s.h;
  text = nlohmann::json{{"x", s.x}, {"y", top}, {"w", s.w}, {"h", s.h}}.dump();
  return text.c_str();
}

// Watches the stored game at `path` (a file of the page's
// file system), back to the menu at its end; with `verify` the game ends once it is known
// whether the game played out as recorded ("replay verified" in the log). 0 when the file
// is no replay.
extern "C" EMSCRIPTEN_KEEPALIVE int velnor_watch_replay(const char* path, int verify) {
  if (!velnor::OyunKaydi::DosyaIzle(path, "Menu", verify != 0)) return 0;
  eng::loadScene("Oyun");
  return 1;
}

int main() {
  eng::setAssetRoot("/assets");
  velnor::registerScenes();
  auto* game = new PageGame;  // never freed: the page's game lasts as long as the page
  auto& e = eng::engine();
  e.settings["server"] = eng::web::serverAddress(VELNOR_SERVER_URL);
  e.settings["data-dir"] = eng::web::kDataFolder;
  e.system = &game->system;
  // One game per data folder: the folder is the origin's, so a second tab leaves it alone.
  if (eng::web::dataFolderHeldElsewhere()) {
    eng::log("another tab holds the data folder; this one does not start");
    eng::web::showPageMessage("Velnor is already open in another tab of this browser.\n"
                              "Velnor bu tarayıcının başka bir sekmesinde zaten açık.");
    return eng::kSecondGameExitCode;
  }
  eng::web::storeWritesInIndexedDb();
  game->store.open(eng::web::kDataFolder, logLine);
  e.store = &game->store;
  e.http = &game->http;
  e.vibration = &game->vibration;
  game->ads = std::make_unique<eng::DesktopAdService>(adSettings(), e.frameQueue());
  game->review = std::make_unique<eng::DesktopReviewService>(VELNOR_STORE_PAGE_URL, eng::web::openInBrowser,
                                                             e.frameQueue());
  e.ads = game->ads.get();
  e.review = game->review.get();
  e.random().seed(std::random_device{}());

  eng::sdl::WindowOptions opt;
  opt.adNetwork = game->ads.get();
  opt.firstScene = "Menu";
  // Each frame's draw calls, for the page's benchmark (Module.velnorFrames).
  opt.afterFrame = [](int, const eng::gl::FrameDraws& d) { frameDrawnJs(d.total(), d.ui); };
  auto app = std::make_unique<eng::sdl::SdlApp>(opt);
  if (!app->init()) {
    const int rc = app->shutdown();
    eng::web::showPageMessage("Velnor could not start here (the browser needs WebGL 2). Exit code " +
                              std::to_string(rc) + ".");
    return rc;
  }
  eng::web::runInPage(std::move(app), [](int rc) {
    eng::log("the game ended (exit code " + std::to_string(rc) + ")");
    gameEndedJs(rc);
  });
  return 0;
}
