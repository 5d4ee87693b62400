// Keyboard and swipe input, as a scenario drives them: which command each gesture gives,
// the 30-pixel thresholds, holding to keep turning, and nothing while the game is held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_play_support.h"

using gametest::runScenario;
using playtest::randomLine;

namespace {

// One input scenario and its expected end. The fields after `frames` are compared with the state
// left by the last frame, where `held` tells whether the game is paused.
struct InputCase {
  std::string name;
  std::string prefs;   // extra scenario lines before the events
  std::string events;  // "at N ..." lines
  int frames;
  int state, odakX;
  bool fastDrop, held;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

nlohmann::json play(const InputCase& c) {
  // The extra preference lines go in ahead of the events, and the run line closes the script.
  auto r = runScenario("scene Oyun\n" + randomLine({"T", "T"}) + c.prefs + c.events + "run " + std::to_string(c.frames) + "\n");
  return r.state;
}

// Shared by the keyboard and the swipe tests. The first check is an ASSERT so that a missing piece
// stops here with a clear failure before its fields are read.
void expectOutcome(const InputCase& c, const nlohmann::json& st) {
  ASSERT_TRUE(st["piece"].is_object());
  EXPECT_EQ(st["piece"]["state"], c.state);
  EXPECT_EQ(st["odakX"], c.odakX);
  EXPECT_EQ(st["piece"]["fastDrop"], c.fastDrop);
  EXPECT_EQ(st["held"], c.held);
}

class KlavyeTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(KlavyeTest, KeysGiveTheirCommands) { expectOutcome(GetParam(), play(GetParam())); }

// Rotation answers the press and not the hold: two keys in one frame give state 2, while Up held
// for 30 frames gives 1. A held arrow repeats, and its sixth turn would come at frame 62, after
// both the release at 55 and the end of the run. In the paused case the keys arrive at frame 5,
// three frames after Escape, and the remaining frames would expose any command that got through.
INSTANTIATE_TEST_SUITE_P(
    Klavye, KlavyeTest,
    ::testing::Values(
        InputCase{"UpRotates", "", "at 2 key-down Up\n", 5, 1, 0, false, false},
        InputCase{"SpaceRotates", "", "at 2 key-down Space\n", 5, 1, 0, false, false},
        InputCase{"UpAndSpaceTogetherRotateTwice", "", "at 2 key-down Up\nat 2 key-down Space\n", 5, 2, 0, false, false},
        InputCase{"HeldUpRotatesOnce", "", "at 2 key-down Up\n", 30, 1, 0, false, false},
        InputCase{"DownDropsFast", "", "at 2 key-down Down\n", 5, 0, 0, true, false},
        // A held arrow asks every frame; the ring takes one column per completed turn (12
        // frames at 60 fps): frames 2, 14, 26, 38 and 50.
        InputCase{"HeldRightTurnsSolAgainAndAgain", "", "at 2 key-down Right\nat 55 key-up Right\n", 60, 0, 5, false, false},
        InputCase{"HeldLeftTurnsSag", "", "at 2 key-down Left\nat 55 key-up Left\n", 60, 0, -5, false, false},
        InputCase{"EscapeOpensThePauseMenu", "", "at 2 key-down Escape\n", 5, 0, 0, false, true},
        InputCase{"NothingWhileHeld", "", "at 2 key-down Escape\nat 3 key-up Escape\nat 5 key-down Up\nat 5 key-down Right\n", 30,
                  0, 0, false, true},
        InputCase{"KeysStillWorkUnderTheButtonScheme", "pref int KONTROL 1\n", "at 2 key-down Up\n", 5, 1, 0, false, false}),
    [](const ::testing::TestParamInfo<InputCase>& i) { return i.param.name; });

// A press at (500, 1500), clear of every button (the pause menu's too), released (dx, dy)
// pixels away; y grows upwards.
std::string swipe(int dx, int dy, int downAt = 2, int upAt = 3) {
  // swipe(-30, 0) presses at 500 1500 on frame 2 and releases at 470 1500 on frame 3. Passing
  // later frames, as in swipe(0, 0, 10, 11), lets a second gesture follow the first in one script.
  return "at " + std::to_string(downAt) + " pointer-down 500 1500\nat " + std::to_string(upAt) + " pointer-up " +
         std::to_string(500 + dx) + " " + std::to_string(1500 + dy) + "\n";
}

class FareKaydirmaTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(FareKaydirmaTest, GesturesAreJudgedFromWhereThePressBegan) { expectOutcome(GetParam(), play(GetParam())); }

INSTANTIATE_TEST_SUITE_P(
    Fare, FareKaydirmaTest,
    ::testing::Values(InputCase{"TapRotates", "", swipe(0, 0), 6, 1, 0, false, false},
                      InputCase{"TwentyNineLeftIsATap", "", swipe(-29, 0), 6, 1, 0, false, false},
                      InputCase{"ThirtyLeftTurnsSol", "", swipe(-30, 0), 6, 0, 1, false, false},
                      InputCase{"ThirtyRightTurnsSag", "", swipe(30, 0), 6, 0, -1, false, false},
                      // Equal sideways and upward movement counts as vertical.
                      InputCase{"DiagonalUpRotates", "", swipe(-40, 40), 6, 1, 0, false, false},
                      InputCase{"ShortDiagonalDownRotates", "", swipe(20, -20), 6, 1, 0, false, false},
                      InputCase{"ThirtyDownDropsFast", "", swipe(0, -30), 6, 0, 0, true, false},
                      InputCase{"ThirtyUpRotates", "", swipe(0, 30), 6, 1, 0, false, false},
                      InputCase{"HoldingToOneSideKeepsTurning", "",
                                "at 2 pointer-down 500 1500\nat 3 pointer-move 460 1500\nat 51 pointer-up 460 1500\n", 55, 0, 5,
                                false, false},
                      InputCase{"NothingUnderTheButtonScheme", "pref int KONTROL 1\n", swipe(-40, 0) + swipe(0, 0, 10, 11),
                                14, 0, 0, false, false},
                      InputCase{"NothingWhileHeld", "", "at 1 key-down Escape\n" + swipe(-40, 0) + swipe(0, 0, 10, 11), 14, 0,
                                0, false, true},
                      // (710, 1815) is the bar's music switch: a tap or a swipe begun on a button
                      // is the button's alone.
                      InputCase{"TapOnABarButtonIsNotATap", "",
                                "at 2 pointer-down 710 1815\nat 3 pointer-up 710 1815\n", 6, 0, 0, false, false},
                      InputCase{"SwipeBegunOnABarButtonIsNotASwipe", "",
                                "at 2 pointer-down 710 1815\nat 3 pointer-move 650 1815\nat 4 pointer-up 650 1815\n", 8, 0,
                                0, false, false}),
    [](const ::testing::TestParamInfo<InputCase>& i) { return i.param.name; });

}  // namespace
