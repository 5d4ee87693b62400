// The game session: its opening, score and level texts, the level step, the collision test,
// the pause panel with its captions and the hold.
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/App.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "play/Kare.h"
#include "play/T.h"
#include "test_play_support.h"

using ::testing::ElementsAre;

namespace {

// Fifteen dots, one for each board column. Given for row 0, it makes start() apply a board
// directive without placing a box; with no rows given, as in the opening test, no directive is
// applied.
const std::string kEmpty = "...............";

class OyunOturum : public playtest::PlayTest {
 protected:
  std::string text(const std::string& object) {
    eng::GameObject* g = eng::find(object);
    return g ? g->getComponent<eng::Text>()->text : "<none>";
  }
};

TEST_F(OyunOturum, OpensWithThreePartRowsAndAFreshCount) {
  start({"T", "T"});
  auto st = state();
  EXPECT_EQ(st["score"], 0);
  EXPECT_EQ(st["lines"], 0);
  EXPECT_EQ(st["level"], 1);
  EXPECT_EQ(st["texts"]["Canvas/UstBar/PuanText"], "0");
  EXPECT_EQ(st["texts"]["Canvas/UstBar/SeviyeText"], "1");
  // Boxes expected per row: 5 + 9 + 11 = 25, matching the 25 opening draws that kindDraws()
  // scripts ahead of the falling pieces. Rows not in the map must be empty.
  const std::map<int, int> counts = {{15, 5}, {16, 9}, {17, 11}};
  for (int r = 0; r < 18; ++r) {
    const std::string line = st["board"][r];
    const auto boxes = std::count(line.begin(), line.end(), 'X');
    EXPECT_EQ(boxes, counts.count(r) ? counts.at(r) : 0) << "row " << r;  // one box per column at most
  }
  // Textures are compared by pointer, so a box must share an entry of NesneKaplama; an equal copy
  // would not pass.
  std::set<eng::TexturePtr> textures(oyun().NesneKaplama.begin(), oyun().NesneKaplama.end());
  for (int r = 15; r < 18; ++r)
    for (int c = 0; c < 15; ++c)
      if (auto* b = map().Kutular.getNesne(c, r)) {
        EXPECT_TRUE(textures.count(b->getComponent<eng::MeshRenderer>()->material.mainTexture));
      }
  EXPECT_EQ(oyun().NesneKaplama.size(), oyun().NesneSprite.size());
  EXPECT_TRUE(eng::engine().keepScreenOn);
  EXPECT_EQ(eng::engine().targetFrameRate, 60);
}

TEST_F(OyunOturum, GivenKindGoesToThePreviewAndTheAnnouncedOneComesBack) {
  start({"T", "Kare"});
  // start() left Kare announced as the second piece. NesneAl swaps: it hands back that Kare and
  // puts the given T in its place.
  auto was = oyun().NesneAl(std::make_shared<velnor::T>());
  EXPECT_EQ(was->Ad(), "Kare");
  EXPECT_EQ(oyun().SonrakiNesne->Ad(), "T");
  auto* cell = velnor::GelecekNesne::AktifGelecekNesne->NesneKutulari.getNesne(0, 1);  // T's preview: XXX. in row 1
  EXPECT_TRUE(cell->activeSelf());
}

// `from` is the line count before the step, `to` the count after it, and `announced` says whether
// a multiple of 25 was reached on the way.
struct LevelCase {
  int from, to;
  std::string text;
  bool announced;
};
// GoogleTest finds this by argument-dependent lookup and prints a case as "24 -> 25" in its
// messages.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.from << " -> " << c.to; }
class OyunSeviye : public OyunOturum, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(OyunSeviye, ReachingAMultipleOfTwentyFiveLinesAnnouncesTheLevelOnce) {
  const LevelCase& c = GetParam();
  start({"T", "T"});
  // The field is written directly, so setting the starting count announces nothing; only the call
  // below makes a level step.
  oyun().fYokEdilenCubukSayisi = c.from;
  oyun().YokEdilenCubukSayisi(c.to);
  EXPECT_EQ(text("SeviyeText"), c.text);
  EXPECT_EQ(oyun().Seviye(), c.to / 25 + 1);
  frames(15);  // 0.25 s: not yet
  EXPECT_TRUE(events().cues("seviye").empty());
  // 21 frames in all, 0.35 s after the step: the delayed cue and its vibration must have come by
  // now.
  frames(6);
  EXPECT_EQ(events().cues("seviye").size(), c.announced ? 1u : 0u);
  EXPECT_EQ(events().vibrations(), c.announced ? std::vector<int>{500} : std::vector<int>{});
}

// 23 to 27 jumps over 25 itself, 25 to 27 stays within level 2, and 49 to 76 passes both 50 and 75
// (76 / 25 + 1 = 4) yet gives a single announcement.
INSTANTIATE_TEST_SUITE_P(Oyun, OyunSeviye,
                         ::testing::Values(LevelCase{24, 25, "2", true}, LevelCase{23, 27, "2", true},
                                           LevelCase{25, 27, "2", false}, LevelCase{49, 76, "4", true},
                                           LevelCase{0, 3, "1", false}));

TEST_F(OyunOturum, CollisionLooksOnlyAtVisibleBoxesAndWrapsColumns) {
  start({"Cubuk", "T"}, {{0, kEmpty}});
  const velnor::Dizi2D& grid = piece()->NesneKutulari;  // lying: row 3, columns 0 .. 3
  // The offsets are added to the cell's place in the grid: row 3 + 15 = 18, one past the last row,
  // while 3 + 14 = 17 still fits.
  EXPECT_TRUE(oyun().CarpmaKontrol(grid, 0, 15));      // row 18 is below the bottom
  EXPECT_FALSE(oyun().CarpmaKontrol(grid, 0, 14));
  const std::vector<std::pair<std::string, bool>> rows = {
      {"..X............", true},   // under a visible box
      {"....X..........", false},  // beside the piece
      {"..............X", false}};
  for (auto& [line, hit] : rows) {
    // Each pass overwrites row 17. The last one leaves its box in column 14, which the two wrap
    // checks after the loop rely on.
    eng::findScenarioDirective("board")->apply({"17", line});
    EXPECT_EQ(oyun().CarpmaKontrol(grid, 0, 14), hit) << line;
  }
  EXPECT_TRUE(oyun().CarpmaKontrol(grid, 14, 14));   // piece column 0 over column 14
  // -16 + 2 * 15 = 14. A single added turn would give -1, so the wrap has to hold for offsets
  // beyond one full circle.
  EXPECT_TRUE(oyun().CarpmaKontrol(grid, -16, 14));  // the same column, however far turned
  // Hidden boxes never collide, whatever the shape data say.
  for (int c = 0; c < 4; ++c) grid.getNesne(c, 3)->getComponent<eng::MeshRenderer>()->enabled = false;
  // The same offset collided with the bottom at the start of the test; with the four renderers
  // off, even that no longer counts.
  EXPECT_FALSE(oyun().CarpmaKontrol(grid, 0, 15));
}

struct CaptionCase {
  std::string language;
  std::vector<std::string> texts;  // Devam, MenuPuan, Zaman, AnaMenuyeDon
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.language; }
class OyunBekleMenu : public OyunOturum, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(OyunBekleMenu, OpensHeldWithItsCueAndCaptionsInTheLanguage) {
  // Stored before start(), so the scene loads with the language already chosen.
  store.setString("DIL", GetParam().language);
  start({"T", "T"});
  EXPECT_FALSE(oyun().Duraklat());
  oyun().BekleMenuGoster(true);
  EXPECT_TRUE(oyun().BekleMenuGoster());
  EXPECT_TRUE(oyun().Duraklat());
  // "donder" comes from the first piece showing itself, "menuac" from the panel.
  EXPECT_THAT(events().cues(), ElementsAre("donder", "menuac"));
  EXPECT_THAT((std::vector<std::string>{text("Devam"), text("MenuPuan"), text("Zaman"), text("AnaMenuyeDon")}),
              ::testing::ElementsAreArray(GetParam().texts));
  // Held: no playing time, no steps.
  const float t = oyun().GecenZaman;
  // 1.5 s, longer than the 1 s step interval at zero lines, so a countdown still running would
  // have moved the piece.
  frames(90);
  EXPECT_EQ(oyun().GecenZaman, t);
  EXPECT_EQ(piece()->Yukseklik, 0);
  oyun().BekleMenuGoster(false);
  EXPECT_FALSE(oyun().Duraklat());
  EXPECT_EQ(events().cues().size(), 2u);  // closing plays nothing here
  // One second is enough for the pending step but too short for a second one after it, hence a
  // height of exactly 1.
  frames(60);
  EXPECT_GT(oyun().GecenZaman, t);
  EXPECT_EQ(piece()->Yukseklik, 1);  // the countdown ran on: the step came soon after
}

INSTANTIATE_TEST_SUITE_P(Oyun, OyunBekleMenu,
                         ::testing::Values(CaptionCase{"EN", {"Continue", "Score:", "Time:", "Main Menu"}},
                                           CaptionCase{"TR", {"Devam", "Puan:", "Zaman:", "Ana Menü"}}),
                         [](const ::testing::TestParamInfo<CaptionCase>& i) { return i.param.language; });

// Duraklat() must stay true with the flag down: the open panel holds the game by itself, so
// closing it later leaves no stale flag behind.
TEST_F(OyunOturum, PanelOpenedWhileTheHoldFlagIsUpLowersItAndStaysHeld) {
  start({"T", "T"});
  velnor::Oyun::oyunDuraklat = true;  // as the earthquake does (a clearing pass keeps its own)
  oyun().BekleMenuGoster(true);
  EXPECT_FALSE(velnor::Oyun::oyunDuraklat);
  EXPECT_TRUE(oyun().Duraklat());
}

TEST_F(OyunOturum, GoingToTheBackgroundOpensThePauseMenuUnlessAlreadyHeld) {
  start({"T", "T"});
  oyun().ParaMenu->setActive(true);  // the coin shop holds the game
  eng::engine().appPause(true);
  frames(1);
  EXPECT_FALSE(oyun().BekleMenuGoster());
  oyun().ParaMenu->setActive(false);
  // A second pause notice with no return in between; it must still be acted on now that the shop
  // no longer holds the game.
  eng::engine().appPause(true);
  frames(1);
  EXPECT_TRUE(oyun().BekleMenuGoster());
  eng::engine().appPause(false);  // coming back leaves it to the player
  frames(1);
  EXPECT_TRUE(oyun().BekleMenuGoster());
}

}  // namespace
