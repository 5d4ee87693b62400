// velnor: the desktop program. Runs the game in a window, or headless on a scenario.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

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
               "  --trace FILE          write the trace of a run (JSON lines)\n"
               "  --ad NAME=VALUE       desktop advert network: fill-rate (0..1, default 0.8), load-seconds (1.5),\n"
               "                        reward (10), video-seconds (15), interstitial-seconds (10), closable-after (5)\n"
               "  --headless --scenario FILE [--trace FILE] [--state FILE]\n"
               "  --replay FILE         watch a stored game in the window\n"
               "  --headless --replay FILE --verify   check that the stored game plays out as recorded\n"
               "  --replay FILE --to-scenario OUT     write a scenario that plays the stored game\n";
}

bool toInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) then fails with EFBIG and is logged like
  // any refused write, instead of the signal ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  bool headless = false;
  std::string scenario, trace, state, server, dataDir, assetRoot, scene = "Menu", screenshot, replay, toScenario;
  bool verify = false;
  int frames = 0, bench = 0, width = 0, height = 0;
  eng::DesktopAdSettings adSettings;
  if (const char* s = std::getenv("VELNOR_SERVER")) server = s;
  if (const char* a = std::getenv("VELNOR_ASSETS")) assetRoot = a;
  // A bad option ends the program by returning from main, so every destructor runs.
  bool bad = false;
  for (int i = 1; i < argc && !bad; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        bad = true;
        return;
      }
      out = argv[++i];
    };
    auto number = [&](int& out) {
      std::string v;
      value(v);
      if (!bad && !toInt(v, out)) {
        std::cerr << a << " needs a non-negative integer\n";
        bad = true;
      }
    };
    if (a == "--headless") headless = true;
    else if (a == "--scenario") value(scenario);
    else if (a == "--replay") value(replay);
    else if (a == "--verify") verify = true;
    else if (a == "--to-scenario") value(toScenario);
    else if (a == "--trace") value(trace);
    else if (a == "--state") value(state);
    else if (a == "--server") value(server);
    else if (a == "--data-dir") value(dataDir);
    else if (a == "--asset-root") value(assetRoot);
    else if (a == "--scene") value(scene);
    else if (a == "--screenshot") value(screenshot);
    else if (a == "--frames") number(frames);
    else if (a == "--bench-frames") number(bench);
    else if (a == "--window") {
      std::string v;
      value(v);
      const auto x = v.find('x');
      if (x == std::string::npos || !toInt(v.substr(0, x), width) || !toInt(v.substr(x + 1), height) || width == 0 ||
          height == 0) {
        std::cerr << "--window needs WIDTHxHEIGHT\n";
        return 2;
      }
    }
    else if (a == "--ad") {
      std::string v, why;
      value(v);
      const auto eq = v.find('=');
      if (!bad && (eq == std::string::npos || !eng::parseAdSetting(v.substr(0, eq), v.substr(eq + 1), adSettings, why))) {
        std::cerr << "--ad " << v << ": " << (why.empty() ? "needs NAME=VALUE" : why) << "\n";
        return 2;
      }
    }
    else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      std::cerr << "unknown option " << a << "\n";
      usage();
      return 2;
    }
  }
  if (bad) return 2;
  if (!assetRoot.empty()) eng::setAssetRoot(assetRoot);
  velnor::registerScenes();

  if (!toScenario.empty()) {
    if (replay.empty()) {
      std::cerr << "--to-scenario needs --replay FILE\n";
      return 2;
    }
    return velnor_app::replayToScenario(replay, toScenario);
  }
  if (verify && (!headless || replay.empty())) {
    std::cerr << "--verify needs --headless --replay FILE\n";
    return 2;
  }
  if (headless && !replay.empty()) return velnor_app::verifyReplay(replay);
  if (!replay.empty()) {
    if (!velnor_app::checkReplayFile(replay)) return 2;
    scene = "Oyun";
  }

  if (headless) {
    if (scenario.empty()) {
      std::cerr << "--headless needs --scenario FILE\n";
      return 2;
    }
    eng::setLogEcho(false);
    return eng::runScenarioFile(scenario, trace, state);
  }

  auto& e = eng::engine();
  // Only the game in a window falls back on the build's server; a headless run has the
  // server its scenario names, or none.
  e.settings["server"] = server.empty() ? VELNOR_SERVER_URL : server;
  if (!dataDir.empty()) e.settings["data-dir"] = dataDir;
  eng::sdl::SdlSystem system;
  e.system = &system;
  // One game per data folder, for the whole run: a second one leaves the folder untouched.
  const std::string folder = eng::app::dataDirectory();
  eng::DataFolderLock folderLock;
  if (!eng::lockForGame(folderLock, folder, [](const std::string& l) { eng::log(l); })) {
    velnor_app::showSecondGameMessage(folder);
    return eng::kSecondGameExitCode;
  }
  eng::KeyValueStore store;
  store.open(folder, [](const std::string& l) { eng::log(l); });
  eng::HttpClient http;
  eng::LoggingVibration vibration([](const std::string& l) { eng::log(l); });
  e.store = &store;
  e.http = &http;
  e.vibration = &vibration;
  // The advert network and the store's review as a desktop has them: a simulated network
  // shown in the window, and the store page (a build setting) opened in the browser.
  eng::DesktopAdService ads(adSettings, e.frameQueue());
  eng::DesktopReviewService review(VELNOR_STORE_PAGE_URL, eng::sdl::openUrl, e.frameQueue());
  e.ads = &ads;
  e.review = &review;
  // A window's games differ: the generator starts from the device's entropy (each game
  // records where it stood).
  e.random().seed(std::random_device{}());
  if (!replay.empty() && !velnor::OyunKaydi::DosyaIzle(replay, "Menu", false)) return 2;
  eng::sdl::WindowOptions opt;
  opt.adNetwork = &ads;
  opt.firstScene = scene;
  if (width > 0) {
    opt.width = width;
    opt.height = height;
  }
  opt.screenshotPath = screenshot;
  opt.screenshotFrame = frames;
  opt.benchFrames = bench;
  opt.tracePath = trace;
  int rc = eng::sdl::run(opt);
  eng::resetProcessState();
  e.store = nullptr;
  e.http = nullptr;
  e.vibration = nullptr;
  e.system = nullptr;
  e.ads = nullptr;
  e.review = nullptr;
  return rc;
}
