// Whole paths through the game scene as a scenario file would drive them: a lock that
// clears a row, and a game that ends and leaves for the score list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/GUI_SkorListesi.h"
#include "test_play_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using gametest::eventsOf;
using gametest::runScenario;
using playtest::randomLine;

namespace {

// Engine complaints that mean a wiring fault (a notice nobody answers, a routine on an
// inactive object, a delayed call nobody has).
void expectNoWiringFaults(const gametest::Events& ev) {
  for (auto& l : ev.logs()) {
    EXPECT_THAT(l, Not(HasSubstr("has no receiver")));
    EXPECT_THAT(l, Not(HasSubstr("couldn't be")));
  }
}

TEST(OyunAkis, LockThatFillsTheBottomRow) {
  // A lying straight piece dropped fast into the gap of row 17.
  auto r = runScenario("scene Oyun\nplatform android\n" + randomLine({"Cubuk", "Kare"}) +
                       "board 17 ....XXXXXXXXXXX\n"
                       "at 1 key-down Down\n"
                       "at 2 key-up Down\n"
                       "run 60\n");
  auto ev = eventsOf(r);
  // First piece shows (rotate cue), fast drop, landing, the row goes, the next piece shows.
  EXPECT_THAT(ev.cues(), ElementsAre("donder", "hizli", "kon", "yoket", "donder"));
  EXPECT_THAT(ev.pitches("yoket"), ElementsAre(1.1));
  EXPECT_THAT(ev.vibrations(), ElementsAre(100, 50));
  EXPECT_THAT(ev.music(), ElementsAre("start"));
  expectNoWiringFaults(ev);

  auto& st = r.state;
  for (int row = 0; row < 18; ++row) EXPECT_EQ(st["board"][row], "...............") << row;
  EXPECT_EQ(st["score"], 14 + 11);  // 14 rows fast-dropped, one row at level 1
  EXPECT_EQ(st["lines"], 1);
  EXPECT_EQ(st["level"], 1);
  EXPECT_EQ(st["coins"], 100);  // one row pays nothing
  EXPECT_EQ(st["held"], false);
  EXPECT_EQ(st["piece"]["kind"], "Kare");
  EXPECT_EQ(st["piece"]["height"], 0);
  EXPECT_EQ(st["gameOver"], false);
  EXPECT_EQ(st["texts"]["Canvas/UstBar/PuanText"], "25");
  EXPECT_EQ(st["texts"]["Canvas/UstBar/SeviyeText"], "1");
}

struct EndCase {
  int storedBest, bestAfter;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << "stored best " << c.storedBest; }

class OyunAkisSonu : public ::testing::TestWithParam<EndCase> {};

TEST_P(OyunAkisSonu, BoxInTheTopRowsEndsTheGameOnceAndLeavesForTheScoreList) {
  const EndCase c = GetParam();
  // A standing straight piece lands on a box in row 6 and reaches up into rows 2 and 3.
  auto r = runScenario("scene Oyun\nplatform android\n" + randomLine({"Cubuk", "Cubuk"}) +
                       "pref int EnIyiSkor " + std::to_string(c.storedBest) +
                       "\n"
                       "board 6 .X.............\n"
                       "at 1 key-down Up\n"
                       "at 2 key-down Down\n"
                       "run 200\n");
  auto ev = eventsOf(r);
  const int over = ev.firstVibrationFrame(750);
  ASSERT_GT(over, 0);
  const int loaded = ev.sceneFrame("SkorListesi");
  ASSERT_GT(loaded, over);
  // Score list requested 1 s after the end, then the 0.25 s fade and 0.5 s before the load.
  EXPECT_NEAR((loaded - over) / 60.0, 1.75, 2.0 / 60.0);

  gametest::Events game;  // what the game scene did, before the score list took over
  for (auto& e : ev.events)
    if (e["frame"].get<int>() < loaded || e.value("kind", "") == "scene") game.events.push_back(e);
  EXPECT_THAT(game.cues(), ElementsAre("donder", "donder", "hizli", "kon", "bitti"));
  EXPECT_THAT(game.music(), ElementsAre("start", "stop"));
  // The end (once, though two boxes went into the top rows), then the lock's clearing pass.
  EXPECT_THAT(game.vibrations(), ElementsAre(750, 100));
  EXPECT_THAT(ev.scenes(), ::testing::Contains("SkorListesi"));
  expectNoWiringFaults(game);

  EXPECT_EQ(r.state["result"]["Puan"], 2);  // two rows fast-dropped
  EXPECT_EQ(r.state["result"]["Seviye"], 1);
  EXPECT_EQ(r.state["result"]["Sure"], 0);
  EXPECT_EQ(r.state["prefs"]["EnIyiSkor"], c.bestAfter);
}

INSTANTIATE_TEST_SUITE_P(Oyun, OyunAkisSonu, ::testing::Values(EndCase{0, 2}, EndCase{50, 50}));

}  // namespace
