// The advert's own texts: in the game's language, saying only what happens (an advert that
// pays nothing promises no reward), and drawn inside the window at phone sizes, the long
// lines (what was earned, the unit's name) included.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "E2eScene.h"
#include "PngImage.h"
#include "engine/backend/sdl/AdOverlay.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/DesktopAdService.h"
#include "tests/support/TempDir.h"

namespace {

using Advert = eng::AdScreen::Advert;

// Every advert built here lasts 10 s, so a case's elapsed time reads straight against that length.
Advert advert(bool interstitial, const std::string& language, double amount) {
  Advert a;
  a.interstitial = interstitial;
  a.seconds = 10.0;
  a.reward = {"coins", amount};
  a.language = language;
  return a;
}

TEST(AdvertText, SaysWhatWatchingPaysInTheGamesLanguage) {
  struct Case {
    bool interstitial;
    const char* language;
    double amount, elapsed;
    const char* says;
  };
  // With 10 s in all, 2.2 s watched leaves 7.8 s, shown as the whole number 8. At exactly 10.0 the
  // advert already counts as over, and 11.0, past the end, gives the earned line rather than a
  // negative count. Interstitials carry an amount of 0 and their lines name no reward.
  const Case cases[] = {
      {false, "en", 10, 2.2, "Reward in 8 s"},
      {false, "en", 10, 10.0, "Reward earned: 10 coins"},
      {false, "tr", 10, 2.2, "Ödüle 8 sn"},
      {false, "tr", 10, 11.0, "Ödül kazanıldı: 10 altın"},
      {true, "en", 0, 2.2, "Advert ends in 8 s"},
      {true, "en", 0, 10.0, "Advert over"},
      {true, "tr", 0, 10.0, "Reklam bitti"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::sdl::AdOverlay::countdown(advert(c.interstitial, c.language, c.amount), c.elapsed), c.says)
        << c.language << (c.interstitial ? " interstitial" : " video") << " at " << c.elapsed;
}

// A rewarded video or interstitial shown at once, watched to its end.
class Shower : public eng::ComponentOf<Shower> {
 public:
  // Static, like the language below, because the scene builder captures nothing and
  // default-constructs the component: the test sets both before the window runs.
  static inline bool interstitial = false;
  void start() override {
    auto* ads = eng::engine().ads;
    ads->setLanguage(language);
    if (interstitial) {
      ads->loadRewardedInterstitial("ca-app-pub-3940256099942544/5354046379", {},
                                    [this](std::shared_ptr<eng::RewardedInterstitialAd> ad, const eng::AdError*) {
                                      // The pointer is null when the load failed. The copy kept in
                                      // held_ owns the advert after this callback returns.
                                      if (ad) ad->show([](const eng::AdReward&) {});
                                      held_ = ad;
                                    });
    } else {
      video_ = ads->createRewardedAd("ca-app-pub-3940256099942544/5224354917");
      video_->load({});
    }
  }
  void update() override {
    // The video's load is given no callback, so each game frame asks whether it is ready.
    if (video_ && video_->isLoaded()) video_->show();
  }
  static inline std::string language = "en";

 private:
  std::shared_ptr<eng::RewardedAd> video_;
  std::shared_ptr<eng::RewardedInterstitialAd> held_;
};

struct Showing {
  int w, h;
  bool interstitial;
  const char* language;
};

class AdvertOnScreen : public ::testing::TestWithParam<Showing> {};

// Brightness alone would also pass pale tints of the picture; the saturation limit leaves only
// near-neutral white.
bool textWhite(const e2e::Rgb& p) { return p.luminance() > 235.0f && p.saturation() < 0.15f; }

TEST_P(AdvertOnScreen, EveryTextLiesInsideTheWindow) {
  const Showing run = GetParam();
  eng::resetProcessState();
  Shower::interstitial = run.interstitial;
  Shower::language = run.language;
  const testsupport::TempDir dir("advert-text");
  const std::string shot = dir / "shot.png";
  eng::DesktopAdSettings s;
  s.fillRate = 1.0;
  s.loadSeconds = 0.0;
  s.videoSeconds = s.interstitialSeconds = 0.5;  // over by the shot: the longest line shows
  s.closableAfter = 0.2;
  eng::DesktopAdService network(s, eng::engine().frameQueue());
  eng::engine().ads = &network;
  eng::engine().registerScene("E2eAdvertText", [] { eng::createObject("Shower").addComponent<Shower>(); });
  eng::sdl::WindowOptions o;
  o.width = run.w;
  o.height = run.h;
  o.firstScene = "E2eAdvertText";
  o.adNetwork = &network;
  // Asks for fixed 1/60 s steps, so frame numbers stand for time; the run quits long before this
  // many frames.
  o.benchFrames = 100000;
  o.screenshotPath = shot;
  // The 0.5 s advert takes about 30 frames, which leaves as many again for start-up and loading
  // before the shot.
  o.screenshotFrame = 60;
  o.beforeFrame = [](int f) {
    if (f > 62) eng::engine().quit();
  };
  EXPECT_EQ(eng::sdl::run(o), 0);
  eng::resetProcessState();
  // The engine holds a plain pointer to the local network, so it is cleared here, ahead of the
  // ASSERTs that may return early.
  eng::engine().ads = nullptr;

  e2e::PngImage img;
  ASSERT_TRUE(img.load(shot)) << shot;
  const int w = img.width(), h = img.height();
  ASSERT_EQ(w, run.w);
  // Text is white on the advert's coloured picture: none touches the window's edges, and the
  // countdown's box at the top holds some.
  int atEdge = 0, inBox = 0;
  // A line too long for the window leaves white in the three outermost columns of a side; each
  // such pixel adds one.
  for (int y = 0; y < h; ++y)
    for (int x : {0, 1, 2, w - 3, w - 2, w - 1}) atEdge += textWhite(img.at(x, y));
  const int unit = std::min(w, h);
  // Row 0 is the bottom, so the band hangs from the top and scales with the shorter side: at
  // 540x960 it covers rows 879 to 938 and columns 0 to 404.
  for (int y = h - unit * 15 / 100; y < h - unit * 4 / 100; ++y)
    for (int x = 0; x < w * 3 / 4; ++x) inBox += textWhite(img.at(x, y));
  EXPECT_EQ(atEdge, 0) << "text runs off the window";
  EXPECT_GT(inBox, 30) << "no countdown text";
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdvertOnScreen,
                         ::testing::Values(Showing{540, 960, false, "en"}, Showing{540, 960, false, "tr"}, Showing{540, 960, true, "en"},
                                           Showing{1440, 3200, false, "en"}, Showing{1440, 3200, true, "tr"}),
                         [](const auto& info) {
                           // Gives names such as 540x960_video_en. GoogleTest needs them unique
                           // and made of letters, digits and underscores, so a new size must
                           // differ in one of these four parts.
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                  (info.param.interstitial ? "_interstitial_" : "_video_") + info.param.language;
                         });

}  // namespace
