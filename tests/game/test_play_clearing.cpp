// Clearing passes after a lock: which rows go, in what order, with which pitch, wait,
// vibration, points, coins and lines, and the hold they keep on the game meanwhile.
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "play/Nokta.h"
#include "test_play_support.h"

using ::testing::ElementsAreArray;

namespace {

constexpr float kDt = 0.025f;  // the pass's waits are whole numbers of these frames
const std::string kFull = "XXXXXXXXXXXXXXX";
const std::string kEmpty = "...............";

struct PassCase {
  std::string name;
  std::map<int, std::string> board;  // the lying straight piece lands on the top of it
  int linesBefore;
  std::vector<double> pitches;
  std::vector<int> waitFrames;  // after each removal, at 0.025 s a frame
  int points, coins, lines;
  std::vector<int> vibrations;
  int levelText;
};

std::map<int, std::string> fullRows(int n) {
  std::map<int, std::string> b;
  for (int r = 18 - n; r < 18; ++r) b[r] = kFull;
  return b;
}

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class MapTemizleme : public playtest::PlayTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(MapTemizleme, RowsGoTopDownWithRisingPitchAndThePassScoresAtItsEnd) {
  const PassCase& c = GetParam();
  start({"Cubuk", "Kare"}, c.board);
  oyun().fYokEdilenCubukSayisi = c.linesBefore;
  piece()->Indir();
  // Land, then lock: the pass starts in the lock's own frame.
  until([&] { return events().firstVibrationFrame(100) >= 0; });
  const int lockFrame = events().firstVibrationFrame(100);
  ASSERT_GE(lockFrame, 0);
  const int atLock = oyun().Puan();
  const float timeAtLock = oyun().GecenZaman;
  // Held until the pass ends; the playing time stands still meanwhile.
  int endFrame = eng::engine().frameCount();
  while (oyun().Duraklat() && endFrame - lockFrame < 100) {
    EXPECT_EQ(oyun().Puan(), atLock);
    EXPECT_FLOAT_EQ(oyun().GecenZaman, timeAtLock);
    frames(1, kDt);
    endFrame = eng::engine().frameCount();
  }
  frames(20, kDt);  // a level cue comes 0.3 s after the pass

  auto ev = events();
  EXPECT_THAT(ev.pitches("yoket"), ElementsAreArray(c.pitches));
  const auto cueAt = ev.cueFrames("yoket");
  int total = 0;
  for (size_t i = 0; i < cueAt.size(); ++i) {
    const int next = i + 1 < cueAt.size() ? cueAt[i + 1] : endFrame;
    EXPECT_EQ(next - cueAt[i], c.waitFrames.at(i)) << "wait after removal " << i + 1;
    total += next - cueAt[i];
  }
  // The game is held from the lock's frame for exactly the pass's waits: the first row goes
  // at once, and the hold ends with the last wait (raised and lowered in one frame when
  // nothing goes).
  EXPECT_EQ(endFrame - lockFrame, total);
  EXPECT_EQ(oyun().Puan() - atLock, c.points);
  EXPECT_EQ(store.getInt("para", 100) - 100, c.coins);
  EXPECT_EQ(oyun().YokEdilenCubukSayisi() - c.linesBefore, c.lines);
  EXPECT_THAT(ev.vibrations(), ElementsAreArray(c.vibrations));
  EXPECT_EQ(ev.cues("seviye").size(), c.levelText != (c.linesBefore / 25 + 1) ? 1u : 0u);
  if (c.lines > 0) {
    EXPECT_EQ(oyun().SeviyeText->text, std::to_string(c.levelText));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Map, MapTemizleme,
    ::testing::Values(
        PassCase{"OneRow", fullRows(1), 0, {1.1}, {7}, 11, 0, 1, {100, 50}, 1},
        PassCase{"TwoRows", fullRows(2), 0, {1.1, 1.2}, {7, 6}, 32, 1, 2, {100, 50, 50}, 1},
        PassCase{"ThreeRows", fullRows(3), 0, {1.1, 1.2, 1.3}, {7, 6, 5}, 53, 2, 3, {100, 50, 50, 50}, 1},
        PassCase{"FourRows", fullRows(4), 0, {1.1, 1.2, 1.3, 1.4}, {7, 6, 5, 4}, 104, 4, 4, {100, 50, 50, 50, 50}, 1},
        // More than four (only the earthquake power-up compacts a board so): the four-row
        // multiplier and coins, every row counted.
        PassCase{"FiveRows", fullRows(5), 0, {1.1, 1.2, 1.3, 1.4, 1.5}, {7, 6, 5, 4, 3}, 105, 4, 5,
                 {100, 50, 50, 50, 50, 50}, 1},
        PassCase{"TwoRowsAtLevelThree", fullRows(2), 50, {1.1, 1.2}, {7, 6}, 36, 1, 2, {100, 50, 50}, 3},
        PassCase{"RowsFifteenAndSeventeen", {{15, kFull}, {16, "X.............."}, {17, kFull}}, 0, {1.1, 1.2}, {7, 6},
                 32, 1, 2, {100, 50, 50}, 1},
        // The level is the one before the pass's lines: 10 + 1, then level 2 is announced.
        PassCase{"RowThatRaisesTheLevel", fullRows(1), 24, {1.1}, {7}, 11, 0, 1, {100, 50, 500}, 2},
        // A "NOKTA" box takes its row whatever it holds, and the whole pass scores nothing.
        PassCase{"NoktaRowSpoilsThePass", {{15, kFull}, {17, "N.............."}}, 0, {1.1, 1.2}, {7, 6}, 0, 0, 0,
                 {100, 50, 50}, 1},
        PassCase{"NothingToClear", {{17, "X.............."}}, 0, {}, {}, 0, 0, 0, {100}, 1}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return i.param.name; });

class MapTemizlemeAyrinti : public playtest::PlayTest {};

TEST_F(MapTemizlemeAyrinti, EveryLockBumpsTheCameraAndLetsTheNextPieceFall) {
  start({"Cubuk", "Kare"}, {{17, "X.............."}});
  auto* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->transform().localPosition().y, 7.0f);
  piece()->Indir();
  until([&] { return events().firstVibrationFrame(100) >= 0; });
  EXPECT_FALSE(oyun().Duraklat());
  float highest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    frames(1);
    highest = std::max(highest, cam->transform().localPosition().y);
  }
  EXPECT_NEAR(highest, 7.5f, 1e-4f);
  EXPECT_FLOAT_EQ(cam->transform().localPosition().y, 7.0f);
}

TEST_F(MapTemizlemeAyrinti, NoktaPieceBoxesArriveNamedNoktaAndOthersKeepTheirName) {
  start({"Cubuk", "Kare", "Kare"}, {{17, "..XX..........."}});
  // A power-up's single box: announced, then the current piece makes way for it.
  oyun().NesneAl(std::make_shared<velnor::Nokta>());
  eng::destroy(*oyun().SimdikiNesne.get());
  oyun().YeniNesne();
  frames(1);
  ASSERT_EQ(piece()->secilenNesneTuru->Ad(), "Nokta");
  piece()->Indir();
  untilLocked();
  // Its box landed in row 17, column 1, and took the whole row with it.
  EXPECT_EQ(row(17), "...............");
  EXPECT_NE(eng::find("NOKTA"), nullptr);  // the vanishing box, off the board
  EXPECT_EQ(oyun().YokEdilenCubukSayisi(), 0);
  // The next piece (Kare) keeps its boxes' template name.
  piece()->Indir();
  untilLocked();
  EXPECT_EQ(row(17), ".XX............");
  EXPECT_EQ(map().Kutular.getNesne(1, 17)->name, "Kutu");
}

TEST_F(MapTemizlemeAyrinti, PausePanelOpenedAndClosedDuringAPassKeepsItsHold) {
  start({"Cubuk", "Kare", "Kare"}, fullRows(4));
  piece()->Indir();
  until([&] { return events().firstVibrationFrame(100) >= 0; });
  const int atLock = oyun().Puan();
  frames(2, kDt);
  oyun().BekleMenuGoster(true);
  frames(1, kDt);
  oyun().BekleMenuGoster(false);
  EXPECT_TRUE(oyun().Duraklat());  // the pass still holds the game
  piece()->Indir();                // the next piece waits for the pass to end
  const int ran = until([&] { return !oyun().Duraklat(); }, 100);
  EXPECT_LT(ran, 100);
  auto ev = events();
  EXPECT_THAT(ev.pitches("yoket"), ElementsAreArray({1.1, 1.2, 1.3, 1.4}));
  EXPECT_EQ(oyun().Puan() - atLock, 104);
  EXPECT_EQ(store.getInt("para", 100) - 100, 4);
  EXPECT_EQ(oyun().YokEdilenCubukSayisi(), 4);
  EXPECT_EQ(piece()->Yukseklik, 0);
}

TEST_F(MapTemizlemeAyrinti, TwoPassesAtOnceEachScoreTheirOwnRows) {
  start({"T", "T"}, {{15, kFull}, {16, kFull}, {17, kFull}});
  // The first pass takes row 15 and waits; the second, started meanwhile (as the earthquake
  // can), finds row 16; between them they take row 17 as well: two rows for one pass and
  // one for the other, 32 + 11 points and one coin.
  map().YokEt(false);
  map().YokEt(false);
  EXPECT_TRUE(oyun().Duraklat());
  until([&] { return !oyun().Duraklat(); }, 100);
  EXPECT_EQ(state()["board"][17], kEmpty);
  EXPECT_EQ(oyun().Puan(), 43);
  EXPECT_EQ(store.getInt("para", 100) - 100, 1);
  EXPECT_EQ(oyun().YokEdilenCubukSayisi(), 3);
  EXPECT_THAT(events().pitches("yoket"), ElementsAreArray({1.1, 1.1, 1.2}));
}

TEST_F(MapTemizlemeAyrinti, TheGameStaysHeldUntilTheLastOfTwoPassesEnds) {
  start({"T", "T"}, {{16, kFull}, {17, "X.............."}});
  map().YokEt(false);  // removes row 16 and waits
  map().YokEt(false);  // nothing to remove: ends at once, but the first still runs
  EXPECT_TRUE(oyun().Duraklat());
  frames(15);
  EXPECT_FALSE(oyun().Duraklat());
}

}  // namespace
