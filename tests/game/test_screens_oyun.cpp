// The play screen's interface: the bar's switches, the on-screen control buttons, the pause
// menu (switches, score and time, continue, main menu), Escape, and the world clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/WorldText.h"
#include "prefs/Tercihler.h"
#include "screens/GUI_Oyun.h"
#include "test_play_support.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using gametest::eventsOf;
using gametest::runScenario;
using playtest::randomLine;

namespace {

const std::string kOyun = "scene Oyun\n" + randomLine({"T", "T"});

struct ButtonCase {
  std::string name;
  std::string clicks;
  int frames;
  int state, odakX;
  bool fastDrop;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class OyunKontrolButonu : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(OyunKontrolButonu, EachGivesItsCommandOncePerClick) {
  const ButtonCase& c = GetParam();
  auto r = runScenario(kOyun + "pref int KONTROL 1\n" + c.clicks + "run " + std::to_string(c.frames) + "\n");
  EXPECT_EQ(r.state["piece"]["state"], c.state);
  EXPECT_EQ(r.state["odakX"], c.odakX);
  EXPECT_EQ(r.state["piece"]["fastDrop"], c.fastDrop);
  EXPECT_EQ(r.state["held"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Oyun, OyunKontrolButonu,
    ::testing::Values(ButtonCase{"SolTurnsWithSol", "at 2 click ButonSol\n", 40, 0, 1, false},
                      ButtonCase{"SagTurnsWithSag", "at 2 click ButonSag\n", 40, 0, -1, false},
                      // A second click while the ring still turns is dropped by the ring.
                      ButtonCase{"SolTwiceAtOnce", "at 2 click ButonSol\nat 3 click ButonSol\n", 40, 0, 1, false},
                      ButtonCase{"SolTwiceApart", "at 2 click ButonSol\nat 20 click ButonSol\n", 40, 0, 2, false},
                      ButtonCase{"DondurRotates", "at 2 click ButonDondur\n", 40, 1, 0, false},
                      ButtonCase{"IndirDrops", "at 2 click ButonIndir\n", 4, 0, 0, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& i) { return i.param.name; });

class OyunArayuz : public playtest::PlayTest {
 protected:
  velnor::GUI_Oyun& gui() { return *eng::findFirst<velnor::GUI_Oyun>(); }
  void click(const std::string& name) {
    eng::GameObject* g = eng::find(name);
    ASSERT_NE(g, nullptr) << name;
    eng::engine().clickObject(*g);
    frames(1);
  }
  std::string text(const std::string& name) { return eng::find(name)->getComponent<eng::Text>()->text; }
  eng::SpritePtr icon(const std::string& name) { return eng::find(name)->getComponent<eng::Image>()->sprite; }
  bool shown(const std::string& name) { return eng::find(name) != nullptr; }
};

TEST_F(OyunArayuz, SeventyFiveAndAHalfSecondsReadOneFifteenInTheMenuAndOnTheClock) {
  start({"T", "T"});
  oyun().GecenZaman = 75.0f;
  frames(30);  // half a second more of play
  ASSERT_NEAR(oyun().GecenZaman, 75.5f, 1e-3f);
  EXPECT_EQ(eng::find("GecenZamanText")->getComponent<eng::WorldText>()->text, "01:15");
  click("ButonMenu");
  EXPECT_EQ(text("ZamanText"), "01:15");
  EXPECT_EQ(state()["texts"]["KameraAyagi/Main Camera/Saat/GecenZamanText"], "01:15");
  // The clock stands still with the game.
  frames(120);
  EXPECT_EQ(eng::find("GecenZamanText")->getComponent<eng::WorldText>()->text, "01:15");
}

TEST_F(OyunArayuz, MenuButtonTogglesThePauseMenuAndRefreshesScoreAndTimeEachTime) {
  start({"T", "T"});
  oyun().Puan(42);
  oyun().GecenZaman = 61.0f;
  click("ButonMenu");
  EXPECT_TRUE(oyun().BekleMenuGoster());
  EXPECT_EQ(state()["panels"]["BekleMenu"], true);
  EXPECT_EQ(text("PuanText"), "42");  // the menu's own, the first active one of that name
  EXPECT_EQ(state()["texts"]["Canvas/BekleMenu/Panel/PuanText"], "42");
  EXPECT_EQ(text("ZamanText"), "01:01");
  oyun().Puan(43);
  oyun().GecenZaman = 125.0f;
  eng::engine().clickObject(*eng::find("ButonMenu"));  // the bar's button, under the menu
  frames(1);
  EXPECT_FALSE(oyun().BekleMenuGoster());
  EXPECT_EQ(state()["panels"]["BekleMenu"], false);
  EXPECT_EQ(gui().PuanText->text, "43");
  EXPECT_EQ(gui().ZamanText->text, "02:05");
  // Opening plays its own cue; the menu button plays none, and closing this way none either.
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac"));
  EXPECT_THAT(events().logs(), Contains("MENÜ"));
}

TEST_F(OyunArayuz, ContinueClosesTheMenuWithTheCloseCue) {
  start({"T", "T"});
  click("ButonMenu");
  click("ButonBMDevam");
  EXPECT_FALSE(oyun().BekleMenuGoster());
  EXPECT_FALSE(oyun().Duraklat());
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac", "menukapat"));
}

TEST_F(OyunArayuz, UnderTouchControlsTheButtonsAreHiddenAndASwitchShowsThemWobbling) {
  start({"T", "T"});
  for (const char* b : {"Sol", "Sag", "Indir", "Dondur"}) EXPECT_FALSE(shown(b)) << b;
  click("ButtonKontrolDegistir");
  EXPECT_EQ(store.getInt("KONTROL", -1), 1);
  EXPECT_THAT(events().cues("tik"), ElementsAre("tik"));
  EXPECT_THAT(events().logs(), Contains("KONTROL"));
  float most = 0.0f, widest = 0.0f;
  for (int i = 0; i < 21; ++i) {  // 0.35 s
    for (const char* b : {"Sol", "Sag", "Indir", "Dondur"}) {
      ASSERT_TRUE(shown(b)) << b;
      const glm::vec3 p = eng::find(b)->transform().localPosition();
      EXPECT_EQ(p.x, 0.0f);
      EXPECT_EQ(p.y, 0.0f);
      most = std::max(most, std::fabs(p.z));
    }
    widest = std::max(widest, eng::find("Sol")->getComponent<eng::UiRect>()->screenRect().w);
    frames(1);
  }
  EXPECT_GT(most, 3.0f);  // amplitude 6 along z only
  EXPECT_LE(most, 6.0f);
  frames(5);
  for (const char* b : {"Sol", "Sag", "Indir", "Dondur"})
    EXPECT_LE(std::fabs(eng::find(b)->transform().localPosition().z), 6.0f / 1024.0f + 1e-4f) << b;
  // On the screen the wobble is a pop towards the player, and the button comes to rest.
  const float rest = eng::find("Sol")->getComponent<eng::UiRect>()->screenRect().w;
  EXPECT_GT(widest, rest * 1.06f);
  EXPECT_NEAR(rest, 230.0f * eng::UiRect::canvasScale(), 0.5f);
  // And back: hidden again, and stored.
  click("ButtonKontrolDegistir");
  EXPECT_EQ(store.getInt("KONTROL", -1), 0);
  for (const char* b : {"Sol", "Sag", "Indir", "Dondur"}) EXPECT_FALSE(shown(b)) << b;
}

TEST_F(OyunArayuz, PauseMenuSwitchesShowTheirStateAndSoundClicksOnlyWhenSwitchedOn) {
  store.setInt("KONTROL", 1);
  start({"T", "T"});
  click("ButonMenu");
  auto& g = gui();
  EXPECT_EQ(icon("ButonBMSes"), g.SesAcik);
  EXPECT_EQ(icon("ButonBMMuzik"), g.MuzikAcik);
  EXPECT_EQ(icon("ButonBMKontrolDegistir"), g.KontrolAcik);

  click("ButonBMSes");  // off: no click
  EXPECT_EQ(store.getInt("ses", -1), 0);
  EXPECT_EQ(icon("ButonBMSes"), g.SesKapali);
  EXPECT_THAT(events().cues("tik"), IsEmpty());
  click("ButonBMSes");  // on: one click
  EXPECT_EQ(store.getInt("ses", -1), 1);
  EXPECT_EQ(icon("ButonBMSes"), g.SesAcik);
  EXPECT_THAT(events().cues("tik"), ElementsAre("tik"));

  click("ButonBMMuzik");
  EXPECT_EQ(store.getInt("muzik", -1), 0);
  EXPECT_EQ(icon("ButonBMMuzik"), g.MuzikKapali);
  click("ButonBMMuzik");
  EXPECT_EQ(icon("ButonBMMuzik"), g.MuzikAcik);
  // Started with the scene, stopped, started again from the beginning.
  EXPECT_THAT(events().music(), ElementsAre("start", "stop", "start"));

  click("ButonBMKontrolDegistir");
  EXPECT_EQ(icon("ButonBMKontrolDegistir"), g.KontrolKapali);
  EXPECT_EQ(store.getInt("KONTROL", -1), 0);
  EXPECT_THAT(events().cues("tik"), ElementsAre("tik", "tik", "tik", "tik"));
  // The switches leave the game held.
  EXPECT_TRUE(oyun().Duraklat());
}

TEST_F(OyunArayuz, TheBarsMusicSwitchTogglesTheMusicWithoutChangingItsOwnPicture) {
  start({"T", "T"});
  const auto before = icon("ButonMuzik");
  click("ButonMuzik");
  EXPECT_EQ(store.getInt("muzik", -1), 0);
  EXPECT_EQ(icon("ButonMuzik"), before);
  EXPECT_THAT(events().music(), ElementsAre("start", "stop"));
  EXPECT_FALSE(oyun().Duraklat());
}

TEST_F(OyunArayuz, NoMusicAtTheStartWhenItIsSwitchedOff) {
  store.setInt("muzik", 0);
  start({"T", "T"});
  frames(10);
  EXPECT_THAT(events().music(), IsEmpty());
}

TEST_F(OyunArayuz, MainMenuButtonEndsWithTheGameOverCueAndLeavesASecondLater) {
  start({"T", "T"});
  click("ButonMenu");
  click("ButonBMAnaMenu");
  const int pressed = eng::engine().frameCount();
  EXPECT_THAT(events().logs(), Contains("ANA MENÜYE DÖN"));
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac", "bitti"));
  EXPECT_THAT(events().music(), ElementsAre("start", "stop"));
  frames(50);
  EXPECT_TRUE(oyun().BekleMenuGoster());  // open through the wait
  until([] { return eng::engine().sceneName() == "Menu"; }, 200);
  EXPECT_EQ(eng::engine().sceneName(), "Menu");
  // 1 s, then the fade out (0.25 s) and 0.5 s before the load.
  EXPECT_NEAR((events().sceneFrame("Menu") - pressed) / 60.0, 1.75, 2.0 / 60.0);
}

TEST_F(OyunArayuz, ControlButtonsDoNothingWhileTimeStandsStill) {
  store.setInt("KONTROL", 1);
  start({"T", "T"});
  eng::engine().timeScale = 0.0f;
  for (const char* b : {"ButonDondur", "ButonIndir", "ButonSol", "ButonSag"}) click(b);
  EXPECT_EQ(piece()->secilenHal, 0);
  EXPECT_FALSE(piece()->HizliIndir);
  EXPECT_EQ(map().OdakX, 0);
}

TEST(OyunEscape, FirstOpensThePauseMenuSecondLeavesForTheMainMenu) {
  auto r = runScenario(kOyun +
                       "at 5 key-down Escape\nat 6 key-up Escape\n"
                       "at 20 key-down Escape\nat 21 key-up Escape\n"
                       "run 150\n");
  auto ev = eventsOf(r);
  EXPECT_THAT(ev.logs(), Contains("MENÜ"));
  EXPECT_THAT(ev.logs(), Contains("ANA MENÜYE DÖN"));
  EXPECT_THAT(ev.scenes(), ElementsAre("Oyun", "Menu"));
  EXPECT_NEAR((ev.sceneFrame("Menu") - 20) / 60.0, 1.75, 2.0 / 60.0);
}

TEST(OyunEscape, OnePressOpensTheMenuEvenAfterItWasClosedBefore) {
  // The menu's own Escape handler must not see the press that opens the menu.
  auto r = runScenario(kOyun +
                       "at 5 key-down Escape\nat 6 key-up Escape\n"
                       "at 10 click ButonBMDevam\n"
                       "at 20 key-down Escape\nat 21 key-up Escape\n"
                       "run 120\n");
  auto ev = eventsOf(r);
  EXPECT_THAT(ev.logs(), Not(Contains("ANA MENÜYE DÖN")));
  EXPECT_EQ(r.state["held"], true);
  EXPECT_EQ(r.state["panels"]["BekleMenu"], true);
  EXPECT_THAT(ev.cues(), ElementsAre("donder", "menuac", "menukapat", "menuac"));
}

TEST(OyunDokunma, ThePauseButtonPressedAgainByTheFingerClosesTheMenu) {
  // Pressed where it is drawn (on the 1080 x 1920 screen, origin bottom-left), not clicked
  // by name: the open menu's backdrop must not swallow the second press.
  const std::string basis = kOyun + "at 10 pointer-down 980 1815\nat 11 pointer-up 980 1815\n";
  auto open = runScenario(basis + "run 20\n");
  EXPECT_EQ(open.state["panels"]["BekleMenu"], true);
  auto r = runScenario(basis + "at 30 pointer-down 980 1815\nat 31 pointer-up 980 1815\nrun 40\n");
  auto ev = eventsOf(r);
  EXPECT_EQ(r.state["panels"]["BekleMenu"], false);
  EXPECT_EQ(r.state["held"], false);
  const auto logs = ev.logs();
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "MENÜ"), 2);
}

TEST(OyunDurum, NamesEveryButtonAndListsThePanels) {
  // Each button is reached by its name; the panels are listed while closed too.
  auto r = runScenario(kOyun + "pref int KONTROL 1\nrun 2\n");
  EXPECT_EQ(r.state["panels"], (nlohmann::json{{"BekleMenu", false}, {"ParaMenu", false}}));
  for (const char* b : {"ButonMenu", "ButonMuzik", "ButtonKontrolDegistir", "ButonSol", "ButonSag", "ButonIndir",
                        "ButonDondur"}) {
    auto c = runScenario(kOyun + "pref int KONTROL 1\nat 2 click " + b + "\nrun 3\n");
    EXPECT_FALSE(eventsOf(c).logged("no active object named")) << b;
  }
  auto m = runScenario(kOyun +
                       "at 2 click ButonMenu\nat 3 click ButonBMSes\nat 4 click ButonBMMuzik\n"
                       "at 5 click ButonBMKontrolDegistir\nat 6 click ButonBMDevam\nat 7 click ButonMenu\n"
                       "at 8 click ButonBMAnaMenu\nrun 10\n");
  EXPECT_FALSE(eventsOf(m).logged("no active object named"));
  EXPECT_TRUE(eventsOf(m).logged("ANA MENÜYE DÖN"));
  EXPECT_EQ(m.state["texts"]["Canvas/BekleMenu/Panel/ZamanText"], "00:00");
  EXPECT_TRUE(m.state["texts"].contains("KameraAyagi/Main Camera/Saat/GecenZamanText"));
}

}  // namespace

namespace {

// A first-time player is told the controls once: the card shows at the start, takes nothing
// from the game (the first key both plays and closes it), and once closed never shows again
// in that data folder.
TEST(KontrolIpucu, ShownOnceUntilTheFirstMoveThenNeverAgain) {
  testsupport::TempDir tmp;
  const std::string dir = tmp.path();
  auto run = [&](const std::string& rest) {
    return gametest::runScenario("scene Oyun\nlanguage English\ndata-dir " + dir + "\n" + rest);
  };
  const std::string kart = "Canvas/KontrolIpucu/IpucuBaslik";
  auto first = run("run 20\n");
  EXPECT_EQ(first.state["texts"][kart], "How to play");
  EXPECT_NE(first.state["texts"]["Canvas/KontrolIpucu/IpucuMetin"].get<std::string>().find("Swipe down"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/controls-hint-seen"));  // not dismissed yet

  auto moved = run("at 10 key-down Right\nat 11 key-up Right\nrun 20\n");
  EXPECT_FALSE(moved.state["texts"].contains(kart));
  EXPECT_NE(moved.state["odakX"], first.state["odakX"]) << "the key that closed the card turned the ring as well";
  EXPECT_TRUE(std::filesystem::exists(dir + "/controls-hint-seen"));

  auto again = run("run 5\n");
  EXPECT_FALSE(again.state["texts"].contains(kart));
}

// In Turkish; under the button scheme (where swipes do nothing) it tells of the buttons.
TEST(KontrolIpucu, SpeaksTurkishAndOfTheSchemeInUse) {
  auto r = gametest::runScenario("scene Oyun\nlanguage Turkish\nrun 3\n");
  EXPECT_EQ(r.state["texts"]["Canvas/KontrolIpucu/IpucuBaslik"], "Nasıl oynanır");
  auto b = gametest::runScenario("scene Oyun\nlanguage English\npref int KONTROL 1\nrun 3\n");
  const std::string metin = b.state["texts"]["Canvas/KontrolIpucu/IpucuMetin"];
  EXPECT_NE(metin.find("buttons"), std::string::npos) << metin;
  EXPECT_EQ(metin.find("Swipe"), std::string::npos) << metin;
}

}  // namespace
