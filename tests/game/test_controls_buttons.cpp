// The on-screen play buttons (button scheme) and the pause flow: pause button, continue,
// main menu, and Escape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "test_play_support.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using gametest::eventsOf;
using gametest::runScenario;
using playtest::randomLine;

namespace {

// Button centres on a 1080 x 1920 screen: "Sag" (slide left), "Dondur", "Indir", "Sol"
// (slide right) along the bottom; the pause button in the top right corner.
const std::string kSag = "150 150", kDondur = "410 150", kIndir = "670 150", kSol = "930 150", kOff = "540 1500";

// One gesture and its outcome: odakX rises by one for each turn from Sol and falls by one for each
// from Sag, while state goes up with a rotation. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct ButtonCase {
  std::string name;
  std::string events;
  int frames;
  int state, odakX;
  bool fastDrop;
};
// googletest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class OyunButon : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(OyunButon, PressesOnTheButtonsGiveTheirCommands) {
  const ButtonCase& c = GetParam();
  auto r = runScenario("scene Oyun\npref int KONTROL 1\n" + randomLine({"T", "T"}) + c.events + "run " +
                       std::to_string(c.frames) + "\n");
  auto& st = r.state;
  // All three outcomes are compared in every case, so a slide that also rotates the piece, or a
  // drop that also turns the ring, fails.
  EXPECT_EQ(st["piece"]["state"], c.state);
  EXPECT_EQ(st["odakX"], c.odakX);
  EXPECT_EQ(st["piece"]["fastDrop"], c.fastDrop);
}

// Builds one scenario line: at(2, "pointer-down", kSol) gives "at 2 pointer-down 930 150". The
// newline at the end lets calls be joined with +.
std::string at(int f, const std::string& what, const std::string& where) {
  return "at " + std::to_string(f) + " " + what + " " + where + "\n";
}

// A case's frames must run past its last event. In SlidingOffPausesTheTurning the turn due at
// frame 14 is lost because the pointer left at 5, so frames 2, 30 and 42 leave odakX at 3.
INSTANTIATE_TEST_SUITE_P(
    Oyun, OyunButon,
    ::testing::Values(
        // Held: a turn every completed turn, at frames 2, 14, 26 and 38.
        ButtonCase{"HoldSlideRightTurnsSol", at(2, "pointer-down", kSol) + at(40, "pointer-up", kSol), 45, 0, 4, false},
        ButtonCase{"HoldSlideLeftTurnsSag", at(2, "pointer-down", kSag) + at(40, "pointer-up", kSag), 45, 0, -4, false},
        // Off the button the turning pauses; back over it, still pressed, it goes on (30, 42).
        ButtonCase{"SlidingOffPausesTheTurning",
                   at(2, "pointer-down", kSol) + at(5, "pointer-move", kOff) + at(30, "pointer-move", kSol) +
                       at(45, "pointer-up", kSol),
                   50, 0, 3, false},
        ButtonCase{"PressBesideAndSlideOnDoesNothing",
                   at(2, "pointer-down", kOff) + at(5, "pointer-move", kSol) + at(40, "pointer-up", kSol), 45, 0, 0, false},
        ButtonCase{"RotateOnRelease", at(2, "pointer-down", kDondur) + at(3, "pointer-up", kDondur), 5, 1, 0, false},
        ButtonCase{"RotateOnReleaseAnywhere", at(2, "pointer-down", kDondur) + at(3, "pointer-up", kOff), 5, 1, 0, false},
        ButtonCase{"DropOnRelease", at(2, "pointer-down", kIndir) + at(3, "pointer-up", kIndir), 5, 0, 0, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& i) { return i.param.name; });

TEST(OyunButonlar, ShownOnlyUnderTheButtonScheme) {
  for (int scheme : {0, 1}) {
    auto r = runScenario("scene Oyun\npref int KONTROL " + std::to_string(scheme) + "\nrun 1\n");
    // A button counts as shown when its label is among the state's texts, under a path such as
    // "Canvas/Sol/Sol Yazi".
    for (const char* b : {"Sol", "Sag", "Indir", "Dondur"})
      EXPECT_EQ(r.state["texts"].contains(std::string("Canvas/") + b + "/" + b + " Yazi"), scheme == 1) << b;
  }
}

// Drives the scene in process rather than through a scenario text, so a test can set score and
// time directly between clicks.
class OyunDuraklatma : public playtest::PlayTest {
 protected:
  // Clicks the object by name, whatever its screen position, then runs one frame so the effects
  // can be checked on return. A missing object ends only this helper, not the calling test.
  void click(const std::string& name) {
    eng::GameObject* g = eng::find(name);
    ASSERT_NE(g, nullptr) << name;
    eng::engine().clickObject(*g);
    frames(1);
  }
  // The object must exist and carry a Text, as both lookups are dereferenced at once.
  std::string text(const std::string& name) { return eng::find(name)->getComponent<eng::Text>()->text; }
};

TEST_F(OyunDuraklatma, PauseButtonFillsScoreAndTimeThenOpensTheMenuAndContinueClosesIt) {
  start({"T", "T"});
  oyun().Puan(42);
  // 75.9 s is one minute and 15.9 s. The fraction is dropped, since rounding would show 01:16, and
  // one more frame of 1/60 s still stays below 76.
  oyun().GecenZaman = 75.9f;
  click("Duraklat Panel");
  EXPECT_TRUE(oyun().BekleMenuGoster());
  EXPECT_EQ(text("MenuPuanText"), "42");
  EXPECT_EQ(text("ZamanText"), "01:15");
  click("Devam");
  EXPECT_FALSE(oyun().BekleMenuGoster());
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac", "menukapat"));
}

TEST_F(OyunDuraklatma, MainMenuButtonEndsWithTheGameOverCueAndLeavesASecondLater) {
  start({"T", "T"});
  click("Duraklat Panel");
  click("AnaMenuyeDon");
  // Read after click has already run its frame, an offset that the two frames of tolerance below
  // allow for.
  const int pressed = eng::engine().frameCount();
  EXPECT_THAT(events().logs(), Contains("ANA MENÜYE DÖN"));
  // Leaving this way gives "bitti" in place of the "menukapat" that Devam gives.
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac", "bitti"));
  EXPECT_THAT(events().music(), ElementsAre("start", "stop"));
  until([] { return eng::engine().sceneName() == "Menu"; }, 200);
  // The result of the wait is not used, so this check is what reports a scene that never arrived.
  EXPECT_EQ(eng::engine().sceneName(), "Menu");
  // 1 s, then the fade out (0.25 s) and 0.5 s before the load.
  EXPECT_NEAR((events().sceneFrame("Menu") - pressed) / 60.0, 1.75, 2.0 / 60.0);
}

TEST(OyunEscape, FirstOpensThePauseMenuSecondLeavesForTheMainMenu) {
  auto r = runScenario("scene Oyun\n" + randomLine({"T", "T"}) +
                       "at 5 key-down Escape\nat 6 key-up Escape\n"
                       "at 20 key-down Escape\nat 21 key-up Escape\n"
                       "run 150\n");
  auto ev = eventsOf(r);
  EXPECT_THAT(ev.logs(), Contains("ANA MENÜYE DÖN"));
  EXPECT_THAT(ev.scenes(), ElementsAre("Oyun", "Menu"));
  // 1.75 s is 105 frames, which puts the load near frame 125, well inside the 150 that are run.
  EXPECT_NEAR((ev.sceneFrame("Menu") - 20) / 60.0, 1.75, 2.0 / 60.0);
}

TEST(OyunEscape, OnePressOpensTheMenuEvenAfterItWasClosedBefore) {
  // The menu's own Escape handler must not see the press that opens the menu.
  auto r = runScenario("scene Oyun\n" + randomLine({"T", "T"}) +
                       "at 5 key-down Escape\nat 6 key-up Escape\n"
                       "at 10 click Devam\n"
                       "at 20 key-down Escape\nat 21 key-up Escape\n"
                       "run 120\n");
  auto ev = eventsOf(r);
  // Leaving at frame 20 would load Menu only near frame 125, after this run of 120 ends, so the
  // log line is what gives a wrong exit away.
  EXPECT_THAT(ev.logs(), Not(Contains("ANA MENÜYE DÖN")));
  EXPECT_EQ(r.state["held"], true);
  EXPECT_THAT(ev.cues(), ElementsAre("donder", "menuac", "menukapat", "menuac"));
}

TEST_F(OyunDuraklatma, PlayButtonsDoNothingWhileTimeStandsStill) {
  store.setInt("KONTROL", 1);
  start({"T", "T"});
  // Stopped only after start, so the scene is set up while time still runs.
  eng::engine().timeScale = 0.0f;
  for (const char* b : {"Dondur", "Indir"}) click(b);
  eng::input().queuePointer(0, {930.0f, 150.0f});  // hold the slide-right button
  // With time running, a held slide button turns the ring on the very frame of the press, so five
  // frames are enough to show an unwanted turn.
  frames(5);
  eng::input().queuePointer(2, {930.0f, 150.0f});
  frames(1);
  EXPECT_EQ(piece()->secilenHal, 0);
  EXPECT_FALSE(piece()->HizliIndir);
  EXPECT_EQ(map().OdakX, 0);
}

}  // namespace
