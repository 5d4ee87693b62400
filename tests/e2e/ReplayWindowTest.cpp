// Replays in the real window: a game played there, at the window's own frame times, with keys
// and the mouse, plays out as recorded in the headless runner; and the score list draws its
// Watch button when the best game has a replay.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <SDL.h>

#include "E2eScene.h"
#include "GameWindow.h"
#include "PngImage.h"
#include "SdlEvents.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/headless/Scenario.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/Replay.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::key;
using e2e::mouse;
using e2e::push;

namespace fs = std::filesystem;


// The game in the window on a fresh data folder, until `done` says so (or a cap).
void runWindow(const std::string& dir, const std::string& scene, int shot, const std::string& shotPath,
               const std::function<bool(int)>& beforeFrame) {
  // The score list test sets the engine's http client and "server" setting before calling here, so
  // it relies on both outlasting this reset.
  eng::resetProcessState();
  velnor::registerScenes();
  auto& e = eng::engine();
  e.settings["data-dir"] = dir;
  eng::KeyValueStore store;
  ASSERT_TRUE(store.open(dir));
  // The score list test's expected caption, "Watch", depends on this choice.
  store.setString("DIL", "EN");
  // The engine gets a plain pointer to a local, so it has to be cleared below before this function
  // returns.
  e.store = &store;
  eng::sdl::WindowOptions o;
  o.firstScene = scene;
  o.screenshotPath = shotPath;
  o.screenshotFrame = shot;
  // The callback runs first in the condition, so it sees every frame, even past the cap. The quit
  // goes through SDL's queue and the window closes by way of its own event loop.
  o.beforeFrame = [&](int f) {
    if (beforeFrame(f) || f > 2000) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
  };
  eng::sdl::run(o);
  // Reset while the store is still attached and alive; only then is the pointer dropped.
  eng::resetProcessState();
  e.store = nullptr;
  e.settings.erase("data-dir");
}

TEST(ReplayWindow, AGameInTheWindowPlaysOutAsRecordedHeadless) {
  const testsupport::TempDir dir("replay");
  const std::string best = dir.path() + "/replays/best.vrpl";
  runWindow(dir.path(), "Oyun", 0, "", [&](int f) {
    // A swipe with the mouse, then straight pieces stood up and dropped until the game ends.
    if (f == 5) push(mouse(SDL_MOUSEBUTTONDOWN, 270, 500));
    // The drag is spread over frames: 270 to 290 to 320, so 50 to the right and 3 down, released
    // two frames after the last move. These moves are what the PointerMove check below looks for.
    if (f == 6) push(mouse(SDL_MOUSEMOTION, 290, 502));
    if (f == 7) push(mouse(SDL_MOUSEMOTION, 320, 503));
    if (f == 9) push(mouse(SDL_MOUSEBUTTONUP, 320, 503));
    // One cycle takes 12 frames. The first starts at frame 24: Up pressed at 24 and released at
    // 25, Down pressed at 26 and released at 27, then again from 36.
    if (f >= 20 && f % 12 == 0) push(key(SDL_KEYDOWN, SDLK_UP));
    if (f >= 20 && f % 12 == 1) push(key(SDL_KEYUP, SDLK_UP));
    if (f >= 20 && f % 12 == 2) push(key(SDL_KEYDOWN, SDLK_DOWN));
    if (f >= 20 && f % 12 == 3) push(key(SDL_KEYUP, SDLK_DOWN));
    // The folder is new, so the file can only come from this game. If it never appears, the frame
    // cap closes the window and the assertion below fails.
    return fs::exists(best);
  });
  ASSERT_TRUE(fs::exists(best)) << "the game in the window did not end";

  eng::Replay r;
  std::string error;
  ASSERT_TRUE(eng::decodeReplay(*eng::readWholeFile(best), r, error)) << error;
  // A fixed step would leave one value in the set; two or more show that real, varying frame times
  // were recorded.
  std::set<float> times(r.frameTimes.begin(), r.frameTimes.end());
  EXPECT_GT(times.size(), 1u) << "the window's own frame times";
  bool pointer = false;
  for (auto& ev : r.events) pointer |= ev.kind == eng::ReplayEvent::Kind::PointerMove;
  EXPECT_TRUE(pointer);

  eng::Scenario sc;
  ASSERT_TRUE(eng::parseScenario("scene Oyun\nreplay " + best + "\nrun 5000\n", sc, error)) << error;
  eng::setLogEcho(false);
  eng::HeadlessRunner runner;
  const auto res = runner.run(sc);
  EXPECT_EQ(res.state["replay"]["verdict"]["same"], true) << res.state["replay"].dump();
}

// The luminance limit rejects pale blues: (200, 220, 255) passes both blue tests but is too light.
// It also keeps this class apart from white, which starts above 200.
bool buttonBlue(const e2e::Rgb& p) { return p.b > 70 && p.b > p.r + 25 && p.luminance() < 140; }
bool white(const e2e::Rgb& p) { return p.luminance() > 200; }

TEST(ReplayWindow, TheScoreListDrawsItsWatchButtonWhenTheBestGameHasAReplay) {
  const testsupport::TempDir dir("replay");
  fs::create_directories(dir.path() + "/replays");
  eng::Replay r;
  r.screenWidth = 540;
  r.screenHeight = 960;
  r.frameTimes = {1.0f / 60.0f};
  r.notes["puan"] = "0";
  // Must be in place before the window opens, at the path where the other test's game leaves its
  // replay.
  ASSERT_TRUE(eng::writeFileAtomically(dir.path() + "/replays/best.vrpl", eng::encodeReplay(r)));

  // The server's answer comes from a stand-in: nothing leaves the machine.
  eng::HttpClient http;
  http.setFake([](eng::HttpRequest& q) {
    q.status = 200;
    q.body = R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])";
  });
  eng::engine().http = &http;
  eng::engine().settings["server"] = "http://127.0.0.1:9";
  const std::string shot = dir.path() + "/watch.png";
  eng::ScreenRect rect;
  std::string caption;
  constexpr int kShot = 20;
  runWindow(dir.path(), "SkorListesi", kShot, shot, [&](int f) {
    // Frames count from 0 here, so this is the 20th. The values are copied out now because
    // runWindow resets the process before it returns.
    if (f == kShot - 1)
      if (eng::GameObject* g = eng::find("IzleButon")) {
        rect = g->getComponent<eng::UiRect>()->screenRect();
        if (eng::GameObject* t = eng::find("IzleBtnText")) caption = t->getComponent<eng::Text>()->text;
      }
    return false;
  });
  // The client is a local of this test, so the engine must let go of it before the test ends.
  eng::engine().http = nullptr;
  eng::engine().settings.erase("server");

  EXPECT_EQ(caption, "Watch") << "English caption over the Turkish layout";
  ASSERT_GT(rect.w, 0.0f) << "the Watch button is shown";
  e2e::PngImage image;
  ASSERT_TRUE(image.load(shot));
  // On a 200 by 50 button, more than 4000 of the 10000 pixels must be blue and more than 200
  // white.
  EXPECT_GT(e2e::share(image, rect, buttonBlue), 0.4) << "the button's face";
  EXPECT_GT(e2e::share(image, rect, white), 0.02) << "its caption";
}

}  // namespace
