// The desktop advert network in the real window: a rewarded video is loaded on the
// network's own thread, shown over the game, watched to the end and paid; a second one is
// closed as soon as it may be and pays nothing. While an advert is up the game gets no
// frames and a click under it reaches nothing; the screenshot taken then shows the advert.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "E2eScene.h"
#include "PngImage.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/AdOverlay.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kShowFrom = 40;       // engine frame of the first showing
constexpr double kVideo = 1.5;      // seconds
constexpr double kClosable = 0.2;   // seconds

struct Seen {
  std::vector<std::string> events;  // "reward 10 coins", "closed", ...
  std::vector<int> eventFrames;     // engine frames they arrived in
  bool offFrameThread = false;
  int showings = 0;
  int shownAtLoop = -1;             // loop frame of the latest showing
  int shownAtEngine = -1;
  int firstShownAtLoop = -1;
  int underClicks = 0;
  int gameResumedAtLoop = -1;       // loop frame in which the game's frames went on after the first showing
  int closes = 0;
} seen;
int loopFrame = 0;
std::thread::id frameThread;

class Viewer : public eng::ComponentOf<Viewer> {
 public:
  void start() override {
    ad_ = eng::engine().ads->createRewardedAd("e2e-unit");
    auto note = [](std::string what) {
      seen.events.push_back(std::move(what));
      seen.eventFrames.push_back(eng::engine().frameCount());
      if (std::this_thread::get_id() != frameThread) seen.offFrameThread = true;
    };
    ad_->userEarnedReward.subscribe([note](eng::RewardedAd&, const eng::AdReward& r) {
      note("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    });
    ad_->closed.subscribe([note](eng::RewardedAd& ad) {
      note("closed");
      ++seen.closes;
      if (seen.closes < 2) ad.load({});
    });
    ad_->failedToLoad.subscribe([note](eng::RewardedAd& ad, const eng::AdError&) { note("load-failed"); });
    ad_->failedToShow.subscribe([note](eng::RewardedAd& ad, const eng::AdError&) { note("show-failed"); });
    ad_->load({});
  }
  void update() override {
    if (seen.closes >= 2) {
      eng::engine().quit();
      return;
    }
    if (eng::engine().frameCount() >= kShowFrom && ad_->isLoaded()) {
      ad_->show();
      ++seen.showings;
      seen.shownAtLoop = loopFrame;
      seen.shownAtEngine = eng::engine().frameCount();
      if (seen.showings == 1) seen.firstShownAtLoop = loopFrame;
    }
  }

 private:
  std::shared_ptr<eng::RewardedAd> ad_;
};

void buildScene() {
  eng::createObject("Viewer").addComponent<Viewer>();
  // The whole screen is a button: a click that got past the advert would land on it.
  auto& under = eng::createObject("Under");
  auto& r = under.addComponent<eng::UiRect>();
  r.stretch = true;
  r.raycastTarget = true;
  under.addComponent<eng::Image>().color = {0.1f, 0.1f, 0.1f, 1.0f};
  under.addComponent<eng::Button>().addListener([] { ++seen.underClicks; });
}

void push(SDL_Event e) { SDL_PushEvent(&e); }
// A left click at drawable pixel (x, y), origin bottom-left.
void clickAt(float x, float y) {
  SDL_Window* win = SDL_GL_GetCurrentWindow();
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  SDL_GL_GetDrawableSize(win, &dw, &dh);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(x * static_cast<float>(ww) / static_cast<float>(dw));
    e.button.y = static_cast<int>((static_cast<float>(dh) - y) * static_cast<float>(wh) / static_cast<float>(dh));
    push(e);
  }
}
void clickClose() {
  int dw = 1, dh = 1;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &dw, &dh);
  const eng::ScreenRect c = eng::sdl::AdOverlay::closeButton(dw, dh);
  clickAt(c.x + c.w * 0.5f, c.y + c.h * 0.5f);
}

class AdvertWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::resetProcessState();
    seen = {};
    frameThread = std::this_thread::get_id();
    folder_ = std::make_unique<testsupport::TempDir>("advert");
    shot_ = *folder_ / "shot.png";
    eng::DesktopAdSettings s;
    s.fillRate = 1.0;
    s.loadSeconds = 0.0;
    s.videoSeconds = kVideo;
    s.closableAfter = kClosable;
    s.rewardAmount = 10;
    eng::DesktopAdService network(s, eng::engine().frameQueue());
    eng::engine().ads = &network;
    eng::engine().registerScene("E2eAdvert", buildScene);

    eng::sdl::WindowOptions o;
    o.firstScene = "E2eAdvert";
    o.adNetwork = &network;
    // Fixed 1/60 s steps: the advert's clock runs by frames, so the clicks below land at
    // known points of it. The run ends when the viewer quits.
    o.benchFrames = 100000;
    o.screenshotPath = shot_;
    o.screenshotFrame = kShowFrom + 31;  // the first advert half a second in
    o.beforeFrame = [](int f) {
      loopFrame = f;
      const int since = seen.shownAtLoop >= 0 ? f - seen.shownAtLoop : -1;
      if (seen.showings >= 1 && seen.closes == 0) {
        if (since == 5) clickAt(270.0f, 480.0f);  // under the advert: nobody gets it
        if (since == static_cast<int>(kVideo * 60) + 10) clickClose();
      }
      if (seen.showings == 2 && seen.closes == 1 && since == static_cast<int>(kClosable * 60) + 10) clickClose();
      if (seen.showings == 1 && seen.gameResumedAtLoop < 0 && eng::engine().frameCount() > seen.shownAtEngine)
        seen.gameResumedAtLoop = f;
      if (f > 3000) eng::engine().quit();  // a safety net; the viewer quits long before
    };
    rc_ = eng::sdl::run(o);
    eng::resetProcessState();
    eng::engine().ads = nullptr;
  }
  static void TearDownTestSuite() {
    eng::resetProcessState();
    folder_.reset();
  }
  static inline int rc_ = -1;
  static inline std::unique_ptr<testsupport::TempDir> folder_;
  static inline std::string shot_;
};

TEST_F(AdvertWindow, WatchedToTheEndPaysClosedEarlyPaysNothing) {
  EXPECT_EQ(rc_, 0);
  ASSERT_EQ(seen.showings, 2);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"reward 10 coins", "closed", "closed"}));
  EXPECT_FALSE(seen.offFrameThread);  // answered on the network's thread, handled on the frame's
}

TEST_F(AdvertWindow, GameIsHeldAndUntouchedUnderTheAdvert) {
  // No game frame from the showing until the close button was pressed at the end.
  EXPECT_GE(seen.gameResumedAtLoop - seen.firstShownAtLoop, static_cast<int>(kVideo * 60) + 10);
  EXPECT_EQ(seen.underClicks, 0);
  ASSERT_GE(seen.eventFrames.size(), 1u);
  // The reward reaches the game in its first frames after the advert went.
  EXPECT_LE(seen.eventFrames[0], kShowFrom + 5);
}

TEST_F(AdvertWindow, ScreenshotShowsTheAdvertWithCountdownAndCloseButton) {
  e2e::PngImage img;
  ASSERT_TRUE(img.load(shot_)) << shot_;
  const int w = img.width(), h = img.height();
  // The generated picture fills the screen where the game showed a dark grey button.
  int coloured = 0;
  for (int i = 1; i < 10; ++i) {
    e2e::Rgb p = img.mean(w * i / 10, h * 3 / 10);
    if (p.value() > 60.0f && p.saturation() > 0.2f) ++coloured;
  }
  EXPECT_GE(coloured, 7);
  // The countdown box top left holds light text on a shaded panel.
  int light = 0;
  for (int x = w * 8 / 100; x < w * 60 / 100; x += 2)
    for (int y = h - h / 13; y < h - h / 26; y += 2)
      if (img.at(x, y).luminance() > 200.0f) ++light;
  EXPECT_GT(light, 20);
  // Half a second in, past the 0.2 s: the close button stands dark in its corner.
  const eng::ScreenRect c = eng::sdl::AdOverlay::closeButton(w, h);
  e2e::Rgb ring = img.mean(static_cast<int>(c.x + c.w * 0.2f), static_cast<int>(c.y + c.h * 0.5f), 1);
  EXPECT_LT(ring.luminance(), 40.0f);
}

}  // namespace
