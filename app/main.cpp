// velnor: the desktop program. Runs the game in a window, or headless on a scenario.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/platform/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "app/ReplayCommands.h"
#include "app/SecondGame.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/DesktopReviewService.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Vibration.h"
#include "engine/render/Texture.h"
#include "engine/backend/sdl/OpenUrl.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "replay/OyunKaydi.h"
#include "scenes/Scenes.h"

namespace {

void usage() {
  std::cout << "usage: velnor [options]\n"
               "  --server URL          score server base address (also VELNOR_SERVER)\n"
               "  --data-dir DIR        where preferences live\n"
               "  --asset-root DIR      where the generated assets are (also VELNOR_ASSETS)\n"
               "  --scene NAME          first scene (default Menu)\n"
               "  --screenshot FILE --frames N   save the N-th rendered frame as PNG and exit\n"
               "  --window WxH          window size in pixels (default 540x960)\n"
               "  --bench-frames N      render N frames and print the frame-time report\n"
               "  --render PATH         plain (every frame drawn whole, as on a GPU) or kept (the software\n"
               "                        rasteriser's layers and partial frames); default: by the driver\n"
               "  --trace FILE          write the trace of a run (JSON lines)\n"
               "  --ad NAME=VALUE       desktop advert network: fill-rate (0..1, default 0.8), load-seconds (1.5),\n"
               "                        reward (10), video-seconds (15), interstitial-seconds (10), closable-after (5)\n"
               "  --headless --scenario FILE [--trace FILE] [--state FILE]\n"
               "  --replay FILE         watch a stored game in the window\n"
               "  --headless --replay FILE --verify   check that the stored game plays out as recorded\n"
               "  --replay FILE --to-scenario OUT     write a scenario that plays the stored game\n";
}

// Reads a whole word as a non-negative integer. std::stoi stops at the first character it can't
// use, so `used` is compared with the length: "12x" converts to 12 with 2 of 3 characters used and
// is refused. A word with no number or one too large throws, which also ends as false. `out` may
// already be written when the answer is false.
bool toInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

void logLine(const std::string& l) { eng::log(l); }

// What the command line asks for.
struct Options {
  bool headless = false, verify = false;
  std::string scenario, trace, state, server, dataDir, assetRoot, scene = "Menu", screenshot, replay, toScenario;
  int frames = 0, bench = 0, width = 0, height = 0;
  std::optional<eng::gl::RenderPath> renderPath;
  eng::DesktopAdSettings ads;
};

template <class T, size_t N>
T Options::* member(const std::pair<const char*, T Options::*> (&table)[N], const std::string& name) {
  for (const auto& [option, field] : table)
    if (name == option) return field;
  return nullptr;
}

// --window WIDTHxHEIGHT, both above zero.
bool readWindow(const std::string& v, Options& o) {
  const auto x = v.find('x');
  return x != std::string::npos && toInt(v.substr(0, x), o.width) && toInt(v.substr(x + 1), o.height) && o.width > 0 &&
         o.height > 0;
}

// --ad NAME=VALUE, a setting of the desktop advert network; says what is wrong with it.
bool readAd(const std::string& v, Options& o) {
  std::string why;
  const auto eq = v.find('=');
  if (eq != std::string::npos && eng::parseAdSetting(v.substr(0, eq), v.substr(eq + 1), o.ads, why)) return true;
  std::cerr << "--ad " << v << ": " << (why.empty() ? "needs NAME=VALUE" : why) << "\n";
  return false;
}

// Reads the command line into `o`. An exit code when the program ends here (--help, or a bad
// option: main then returns, so every destructor runs).
std::optional<int> readOptions(int argc, char** argv, Options& o) {
  static constexpr std::pair<const char*, bool Options::*> kFlags[] = {{"--headless", &Options::headless},
                                                                       {"--verify", &Options::verify}};
  static constexpr std::pair<const char*, std::string Options::*> kTexts[] = {
      {"--scenario", &Options::scenario}, {"--replay", &Options::replay},     {"--to-scenario", &Options::toScenario},
      {"--trace", &Options::trace},       {"--state", &Options::state},       {"--server", &Options::server},
      {"--data-dir", &Options::dataDir},  {"--asset-root", &Options::assetRoot}, {"--scene", &Options::scene},
      {"--screenshot", &Options::screenshot}};
  static constexpr std::pair<const char*, int Options::*> kNumbers[] = {{"--frames", &Options::frames},
                                                                        {"--bench-frames", &Options::bench}};
  if (const char* s = std::getenv("VELNOR_SERVER")) o.server = s;
  if (const char* a = std::getenv("VELNOR_ASSETS")) o.assetRoot = a;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    }
    if (auto flag = member(kFlags, a)) {
      o.*flag = true;
      continue;
    }
    auto text = member(kTexts, a);
    auto number = member(kNumbers, a);
    if (!text && !number && a != "--window" && a != "--ad" && a != "--render") {
      std::cerr << "unknown option " << a << "\n";
      usage();
      return 2;
    }
    if (i + 1 >= argc) {
      std::cerr << a << " needs a value\n";
      return 2;
    }
    const std::string v = argv[++i];
    if (text) {
      o.*text = v;
    } else if (number && !toInt(v, o.*number)) {
      std::cerr << a << " needs a non-negative integer\n";
      return 2;
    } else if (a == "--window" && !readWindow(v, o)) {
      std::cerr << "--window needs WIDTHxHEIGHT\n";
      return 2;
    } else if (a == "--ad" && !readAd(v, o)) {
      return 2;
    } else if (a == "--render" && !eng::gl::parseRenderPath(v, o.renderPath.emplace())) {
      std::cerr << "--render needs plain or kept\n";
      return 2;
    }
  }
  return std::nullopt;
}

// The window's services, with one owner for the run: the engine points at them while they
// live, and they are released (the scene and every module's state first) when it goes,
// however the run ends.
struct WindowServices {
  explicit WindowServices(const eng::DesktopAdSettings& adSettings)
      : ads(adSettings, eng::engine().frameQueue()),
        review(VELNOR_STORE_PAGE_URL, eng::sdl::openUrl, eng::engine().frameQueue()) {}
  ~WindowServices() { eng::engine().releaseServices(); }
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;

  eng::sdl::SdlSystem system;
  eng::DataFolderLock folderLock;
  eng::KeyValueStore store;
  eng::HttpClient http;
  eng::LoggingVibration vibration{logLine};
  // The advert network and the store's review as a desktop has them: a simulated network
  // shown in the window, and the store page (a build setting) opened in the browser.
  eng::DesktopAdService ads;
  eng::DesktopReviewService review;
};

int runInWindow(const Options& o) {
  auto& e = eng::engine();
  WindowServices run(o.ads);
  // Only the game in a window falls back on the build's server; a headless run has the
  // server its scenario names, or none.
  e.settings["server"] = o.server.empty() ? VELNOR_SERVER_URL : o.server;
  if (!o.dataDir.empty()) e.settings["data-dir"] = o.dataDir;
  e.system = &run.system;
  // One game per data folder, for the whole run: a second one leaves the folder untouched.
  const std::string folder = eng::app::dataDirectory();
  std::string unusable;
  if (!eng::lockForGame(run.folderLock, folder, logLine, &unusable)) {
    velnor_app::showSecondGameMessage(folder, unusable);
    return eng::kSecondGameExitCode;
  }
  run.store.open(folder, logLine);
  e.store = &run.store;
  e.http = &run.http;
  e.vibration = &run.vibration;
  e.ads = &run.ads;
  e.review = &run.review;
  // A window's games differ: the generator starts from the device's entropy (each game
  // records where it stood).
  e.random().seed(std::random_device{}());
  if (!o.replay.empty() && !velnor::OyunKaydi::DosyaIzle(o.replay, "Menu", false)) return 2;
  eng::sdl::WindowOptions opt;
  opt.adNetwork = &run.ads;
  opt.firstScene = o.replay.empty() ? o.scene : "Oyun";
  if (o.width > 0) {
    opt.width = o.width;
    opt.height = o.height;
  }
  opt.screenshotPath = o.screenshot;
  opt.screenshotFrame = o.frames;
  opt.benchFrames = o.bench;
  opt.renderPath = o.renderPath;
  opt.tracePath = o.trace;
  return eng::sdl::run(opt);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) then fails with EFBIG and is logged like
  // any refused write, instead of the signal ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  if (auto code = readOptions(argc, argv, o)) return *code;
  if (!o.assetRoot.empty()) eng::setAssetRoot(o.assetRoot);
  velnor::registerScenes();

  if (!o.toScenario.empty()) {
    if (o.replay.empty()) {
      std::cerr << "--to-scenario needs --replay FILE\n";
      return 2;
    }
    return velnor_app::replayToScenario(o.replay, o.toScenario);
  }
  if (o.verify && (!o.headless || o.replay.empty())) {
    std::cerr << "--verify needs --headless --replay FILE\n";
    return 2;
  }
  if (o.headless && !o.replay.empty()) return velnor_app::verifyReplay(o.replay);
  if (!o.replay.empty() && !velnor_app::checkReplayFile(o.replay)) return 2;
  if (o.headless) {
    if (o.scenario.empty()) {
      std::cerr << "--headless needs --scenario FILE\n";
      return 2;
    }
    eng::setLogEcho(false);
    return eng::runScenarioFile(o.scenario, o.trace, o.state);
  }
  return runInWindow(o);
}
