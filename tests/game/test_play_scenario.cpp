// What the play field adds to the scenario language and the state dump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_play_support.h"

using ::testing::HasSubstr;
using gametest::eventsOf;
using gametest::runScenario;

namespace {

// Each case puts one refused line between two valid ones, so parsing can fail just there. The
// cases cover both ends of the row range (18 and -1), a row that isn't a number, texts one
// character too short and too long, a letter outside the set and a missing text.
TEST(OyunSenaryo, BadBoardAndPlatformLinesAreRefusedWithTheirLine) {
  velnor::registerScenes();
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"board 18 ...............", "row must be 0 .. 17"},
      {"board -1 ...............", "row must be 0 .. 17"},
      {"board x ...............", "row must be 0 .. 17"},
      {"board 3 ..............", "15 characters"},
      {"board 3 ...............X", "15 characters"},
      {"board 3 ......o........", "15 characters of . X N"},
      {"board 3", "needs a row"},
      {"platform ios", "android"}};
  for (auto& [line, why] : bad) {
    eng::Scenario sc;
    std::string err;
    EXPECT_FALSE(eng::parseScenario("scene Oyun\n" + line + "\nrun 1\n", sc, err)) << line;
    EXPECT_THAT(err, HasSubstr("line 2:")) << line;
    EXPECT_THAT(err, HasSubstr(why)) << line;
  }
}

TEST(OyunSenaryo, BoardLinesGiveExactlyTheBoardTheyState) {
  auto r = runScenario(
      "scene Oyun\n"
      "board 3 X.............N\n"
      "board 17 XXXXXXX.XXXXXXX\n"
      "run 1\n");
  auto& board = r.state["board"];
  ASSERT_EQ(board.size(), 18u);
  for (int row = 0; row < 18; ++row) {
    // Rows 15 and 16 normally open with boxes, so finding them empty shows that a board line also
    // removes the opening boxes from rows it doesn't name.
    const std::string want = row == 3 ? "X.............N" : row == 17 ? "XXXXXXX.XXXXXXX" : "...............";
    EXPECT_EQ(board[row], want) << row;
  }
  // Boxes put there by the scenario do not end the game, even in the top rows.
  EXPECT_EQ(r.state["gameOver"], false);
}

TEST(OyunSenaryo, StateDumpDescribesTheGame) {
  // The scripted draws make L fall first and announce Z. The key press in frame 2 lies within the
  // three frames, so the piece already reports state 1 while its height is still 0.
  auto r = runScenario("scene Oyun\n" + playtest::randomLine({"L", "Z"}) + "at 2 key-down Up\nrun 3\n");
  auto& st = r.state;
  EXPECT_EQ(st["odakX"], 0);
  EXPECT_EQ(st["boardAngle"], 0.0);
  EXPECT_EQ(st["piece"], (nlohmann::json{{"kind", "L"}, {"state", 1}, {"height", 0}, {"fastDrop", false}}));
  EXPECT_EQ(st["next"], "Z");
  EXPECT_EQ(st["score"], 0);
  EXPECT_EQ(st["lines"], 0);
  EXPECT_EQ(st["level"], 1);
  EXPECT_NEAR(st["time"].get<double>(), 3.0 / 60.0, 1e-6);  // three frames played
  EXPECT_EQ(st["held"], false);
  EXPECT_EQ(st["gameOver"], false);
  EXPECT_EQ(st["coins"], 100);
  EXPECT_EQ(st["result"], (nlohmann::json{{"OyunSonucu", false}, {"Puan", 0}, {"Seviye", 0}, {"Sure", 0}}));
  for (auto& row : st["board"]) EXPECT_EQ(row.get<std::string>().size(), 15u);
}

TEST(OyunSenaryo, PlatformAndroidGivesVibrationsTheirLengths) {
  // One box leaves 14 gaps in row 17, more than a single piece can fill, so the fast drop ends in
  // a lock without a cleared row and with one vibration.
  const std::string game = "scene Oyun\nboard 17 X..............\nat 1 key-down Down\nrun 40\n";
  EXPECT_THAT(eventsOf(runScenario(game)).vibrations(), ::testing::ElementsAre(-1));  // desktop: the default buzz
  EXPECT_THAT(eventsOf(runScenario("platform android\n" + game)).vibrations(), ::testing::ElementsAre(100));
  EXPECT_THAT(eventsOf(runScenario(game)).vibrations(), ::testing::ElementsAre(-1));  // the flag ends with its run
}

}  // namespace
