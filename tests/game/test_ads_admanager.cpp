// The two adverts through the scenario runner and the advert fake: the coins video's reward,
// its reload rules, the end-of-game advert at game over, and one set-up for the whole run.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "ads/AdManager.h"
#include "engine/platform/DesktopAdService.h"
#include "test_fx_fixture.h"
#include "test_scenario_support.h"

using gametest::eventsOf;
using gametest::runScenario;

namespace {

// Frames of the run's advert requests of one unit and action ("video", "load" ...).
std::vector<int> adFrames(const gametest::Events& ev, const std::string& unit, const std::string& action) {
  std::vector<int> out;
  for (auto& e : ev.of("ad"))
    if (e["unit"] == unit && e["action"] == action) out.push_back(e["frame"].get<int>());
  return out;
}

int count(const std::vector<std::string>& v, const std::string& x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }

std::string gameOver() {
  std::ifstream in(VELNOR_SCENARIO_DIR "/gameover.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The menu's "Video İzle" after the fade-in (the menu takes clicks from frame 40).
const char* kMenuVideo = "scene Menu\nserver http://127.0.0.1:1\nat 40 click BtnReklamIzle\n";

}  // namespace

TEST(AdManager, RewardCreditsWholeCoinsTowardZeroWithTheCue) {
  struct Case { const char* amount; int coins; };
  for (auto c : {Case{"2.7", 2}, Case{"10", 10}, Case{"0.9", 0}}) {
    auto res = runScenario(std::string(kMenuVideo) + "pref int para 50\nad video reward " + c.amount + " coins\nrun 60\n");
    auto ev = eventsOf(res);
    EXPECT_EQ(adFrames(ev, "video", "show"), std::vector<int>{40}) << c.amount;
    EXPECT_EQ(res.state["prefs"]["para"], 50 + c.coins) << c.amount;
    EXPECT_TRUE(ev.logged(std::string("HandleRewardedAdRewarded event received for ") + c.amount + " coins")) << c.amount;
    EXPECT_EQ(ev.cues("can").size(), 1u) << c.amount;
    // The close after the reward logs and loads the next video.
    EXPECT_TRUE(ev.logged("Reklam kapatıldı!"));
    EXPECT_EQ(adFrames(ev, "video", "load"), (std::vector<int>{0, 41})) << c.amount;
    EXPECT_EQ(res.state["elmasReklamHazir"], true);
  }
}

TEST(AdManager, AskingBeforeTheVideoLoadedShowsNothingAndAsksAgain) {
  // The network answers loads 100 frames late: at frame 40 nothing is loaded yet.
  const std::string script = std::string(kMenuVideo) + "ad delay 100\n";
  auto early = runScenario(script + "run 60\n");
  auto ev = eventsOf(early);
  EXPECT_TRUE(ev.logged("Rewarded reklamımız daha yüklenmedi!!"));
  EXPECT_TRUE(adFrames(ev, "video", "show").empty());
  EXPECT_EQ(adFrames(ev, "video", "load"), (std::vector<int>{0, 40}));
  EXPECT_EQ(early.state["elmasReklamHazir"], false);
  EXPECT_EQ(early.state["prefs"].value("para", -1), -1);  // nothing paid, nothing written

  auto later = runScenario(script + "run 150\n");
  EXPECT_EQ(later.state["elmasReklamHazir"], true);  // the load asked for at 40 came at 140
}

TEST(AdManager, VideoReloadRules) {
  // Failed loads are asked for again at once, every time.
  auto failing = runScenario("scene Menu\nserver http://127.0.0.1:1\nad video load-fail\nrun 6\n");
  EXPECT_EQ(adFrames(eventsOf(failing), "video", "load"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(failing.state["elmasReklamHazir"], false);

  struct Case { const char* answer; bool closedLog; };
  for (auto c : {Case{"show-fail", false}, Case{"closed", true}}) {
    auto res = runScenario(std::string(kMenuVideo) + "ad video " + c.answer + "\nrun 60\n");
    auto ev = eventsOf(res);
    EXPECT_EQ(adFrames(ev, "video", "load"), (std::vector<int>{0, 41})) << c.answer;
    EXPECT_EQ(ev.logged("Reklam kapatıldı!"), c.closedLog) << c.answer;
    EXPECT_TRUE(ev.cues("can").empty()) << c.answer;  // no reward, no cue
  }
}

TEST(AdManager, GameOverWithoutAnEndOfGameAdvertStillLoadsTheScoreList) {
  auto res = runScenario(gameOver() + "ad interstitial load-fail\nrun 200\n");
  auto ev = eventsOf(res);
  // The set-up's load failed: logged, forgotten, not asked for again until the game over.
  EXPECT_TRUE(ev.logged("Oyun sonu reklamı hata:"));
  EXPECT_TRUE(ev.logged("Code: 3, Message: No fill"));
  auto loads = adFrames(ev, "interstitial", "load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0], 0);
  EXPECT_TRUE(adFrames(ev, "interstitial", "show").empty());
  EXPECT_TRUE(ev.logged("Oyun sonu reklamı henüz yüklenmedi!!"));
  EXPECT_TRUE(ev.loaded("SkorListesi"));
  // The game-over vibration, a second, then the request and the score list's fade-out.
  EXPECT_GE(loads[1], ev.firstVibrationFrame(750) + 59);
  EXPECT_LT(loads[1], ev.sceneFrame("SkorListesi"));
}

TEST(AdManager, HeldEndOfGameAdvertShowsAtGameOverAndItsRewardLoadsTheNext) {
  auto res = runScenario(gameOver() + "ad interstitial reward\nrun 200\n");
  auto ev = eventsOf(res);
  EXPECT_TRUE(ev.logged("Oyun sonu reklamı yüklendi!"));
  auto shows = adFrames(ev, "interstitial", "show");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_FALSE(ev.logged("Oyun sonu reklamı henüz yüklenmedi!!"));
  EXPECT_TRUE(ev.logged("Oyun sonu reklamı izlendi"));
  EXPECT_EQ(adFrames(ev, "interstitial", "load"), (std::vector<int>{0, shows[0] + 1}));
  EXPECT_TRUE(ev.loaded("SkorListesi"));
  EXPECT_TRUE(ev.cues("can").empty());  // it pays nothing in the game
}

TEST(AdManager, SecondSetUpCreatesAndSubscribesNothingTwice) {
  // Menu, then the game scene with its own AdManager; a reward and a close arrive there.
  auto res = runScenario(
      "scene Menu\nserver http://127.0.0.1:1\npref int para 100\nat 40 click BtnOyna\n"
      "at 150 ad video reward 10 coins\nrun 160\n");
  auto ev = eventsOf(res);
  ASSERT_EQ(res.state["scene"], "Oyun");
  EXPECT_EQ(res.state["prefs"]["para"], 110);
  EXPECT_EQ(ev.cues("can").size(), 1u);
  EXPECT_EQ(count(ev.logs(), "Reklam kapatıldı!"), 1);
  EXPECT_EQ(count(ev.logs(), "HandleRewardedAdRewarded event received for 10 coins"), 1);
  EXPECT_EQ(adFrames(ev, "video", "load"), (std::vector<int>{0, 150}));
  EXPECT_EQ(adFrames(ev, "interstitial", "load"), std::vector<int>{0});
}

class AdManagerHizmetGitti : public fxtest::GameTest {};

TEST_F(AdManagerHizmetGitti, AServiceThatFailsInsideTheRequestIsNotAskedAgainFromThere) {
  // The desktop network reports a failed load inside the load call once it is gone; every
  // failure asks again at once, so without a bound the request would recurse without end.
  auto servis = std::make_unique<eng::DesktopAdService>(eng::DesktopAdSettings{}, eng::engine().frameQueue());
  eng::engine().ads = servis.get();
  eng::createObject("AdManager").addComponent<velnor::AdManager>();
  frames(1);
  eng::engine().ads = nullptr;
  servis.reset();
  const std::string birakildi =
      "rewarded video: the advert service failed at once; not asked again until the next request";
  for (int istek = 1; istek <= 2; ++istek) {
    velnor::AdManager::videoIzleParaKazan();
    EXPECT_EQ(count(rec.logs(), birakildi), istek);
  }
  EXPECT_FALSE(velnor::AdManager::elmasReklamHazir());
}

TEST(AdScenario, BadAnswerLinesNameTheLine) {
  for (const char* line : {"ad video reward coins", "ad video reward 2.7", "ad interstitial closed", "ad delay 0",
                           "at 5 ad video explode", "review request-error", "review launch-error 0", "at 3 review maybe"}) {
    eng::Scenario sc;
    std::string err;
    EXPECT_FALSE(eng::parseScenario(std::string(line) + "\nrun 1\n", sc, err)) << line;
    EXPECT_EQ(err.rfind("line 1: ", 0), 0u) << line << ": " << err;
  }
}

namespace {

// The advert's own texts follow the game's language: set just before each showing.
TEST(AdManager, AdvertsSpeakTheGamesLanguage) {
  for (const char* dil : {"TR", "EN"}) {
    auto ev = eventsOf(runScenario(std::string("pref str DIL ") + dil + "\n" + kMenuVideo + "run 60\n"));
    std::string said;
    int saidAt = -1;
    for (auto& e : ev.of("ad"))
      if (e["action"] == "language") {
        said = e["language"];
        saidAt = e["frame"].get<int>();
      }
    EXPECT_EQ(said, std::string(dil) == "TR" ? "tr" : "en") << dil;
    EXPECT_EQ(adFrames(ev, "video", "show"), std::vector<int>{saidAt}) << dil;
  }
}

}  // namespace
