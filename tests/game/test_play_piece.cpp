// The falling piece: its pace by cleared lines, fast drops with their points and grace,
// locking, and rotation in place.
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "play/Kare.h"
#include "play/Nokta.h"
#include "play/T.h"
#include "test_play_support.h"

using ::testing::ElementsAre;

namespace {

const std::string kEmpty = "...............";

class PieceTest : public playtest::PlayTest {
 protected:
  // What a power-up does: announce `kind`, drop the current piece and spawn the next, which
  // takes the announced kind.
  void replacePiece(std::shared_ptr<velnor::NesneTaban> kind) {
    if (kind) oyun().NesneAl(std::move(kind));
    if (auto* g = oyun().SimdikiNesne.get()) eng::destroy(*g);
    oyun().YeniNesne();
    frames(1);
  }
};

// ---- pace ----

struct PaceCase {
  int lines;
  float interval;
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.lines << " lines"; }
class NesneHiz : public PieceTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(NesneHiz, IntervalFollowsTheLinesClearedWhenThePieceStarts) {
  start({"T", "T"}, {{0, kEmpty}});
  oyun().fYokEdilenCubukSayisi = GetParam().lines;
  replacePiece(nullptr);
  velnor::Nesne* n = piece();
  ASSERT_NE(n, nullptr);
  EXPECT_FLOAT_EQ(n->hiz, GetParam().interval);
  // The first step comes one interval after the set-up: the countdown runs from the
  // set-up's own frame, so the step is in the first frame by which an interval has passed.
  const int set = eng::engine().frameCount();
  until([&] { return n->Yukseklik == 1; });
  const int countdowns = eng::engine().frameCount() - set + 1;
  EXPECT_GE(countdowns / 60.0 + 1e-6, GetParam().interval);
  EXPECT_LT((countdowns - 1) / 60.0, GetParam().interval + 1e-5);  // single-precision countdown
}

INSTANTIATE_TEST_SUITE_P(Nesne, NesneHiz,
                         ::testing::Values(PaceCase{0, 1.0f}, PaceCase{24, 1.0f}, PaceCase{25, 0.964f},
                                           PaceCase{125, 0.82f}, PaceCase{250, 0.64f}, PaceCase{500, 0.28f},
                                           PaceCase{625, 0.1f}, PaceCase{650, 0.1f}, PaceCase{1000, 0.1f}));

// ---- fast drop, grace and lock ----

class NesneDusus : public PieceTest {
 protected:
  // A lying straight piece over a floor whose row 10 blocks its row 3.
  void startOnFloor(const std::string& floor = "XXXX...........") { start({"Cubuk", "Kare"}, {{10, floor}}); }
  int lockFrame() { return events().firstVibrationFrame(100); }
};

TEST_F(NesneDusus, FastDropScoresEachRowThenLandsAndLocksAfterTheGrace) {
  startOnFloor();
  piece()->Indir();
  untilLocked();
  auto ev = events();
  EXPECT_EQ(oyun().Puan(), 6);  // rows 0 -> 6
  EXPECT_THAT(ev.cues(), ElementsAre("donder", "hizli", "kon", "donder"));
  const int landed = ev.cueFrames("kon")[0];
  EXPECT_EQ(landed - ev.cueFrames("hizli")[0], 7);  // six steps, one frame each, then the landing
  // 0.1 s of grace: six or seven frames at 60 fps, by rounding of the countdown.
  EXPECT_GE(lockFrame() - landed, 6);
  EXPECT_LE(lockFrame() - landed, 7);
  EXPECT_EQ(row(9), "XXXX...........");
}

TEST_F(NesneDusus, FastDropByKeyTakesItsFirstStepInTheNextFrame) {
  startOnFloor();
  eng::input().queueKey(eng::Key::Down, true);
  frames(1);
  EXPECT_EQ(events().cues("hizli").size(), 1u);
  EXPECT_EQ(piece()->Yukseklik, 0);
  EXPECT_EQ(oyun().Puan(), 0);
  frames(1);
  EXPECT_EQ(piece()->Yukseklik, 1);
  EXPECT_EQ(oyun().Puan(), 1);
}

TEST_F(NesneDusus, FastDropOnARestingPieceLandsAtOnceWithoutPoints) {
  startOnFloor();
  velnor::Nesne* n = piece();
  until([&] { return n->Yukseklik == 6; });
  frames(30);  // resting, half way to its next step
  const int pressed = eng::engine().frameCount() + 1;
  n->Indir();
  untilLocked();
  auto ev = events();
  EXPECT_EQ(oyun().Puan(), 0);
  EXPECT_EQ(ev.cueFrames("kon")[0], pressed);
  EXPECT_GE(lockFrame() - pressed, 6);
  EXPECT_LE(lockFrame() - pressed, 7);
}

TEST_F(NesneDusus, RestingPieceLocksAtItsNextStepWithoutGrace) {
  startOnFloor();
  velnor::Nesne* n = piece();
  until([&] { return n->Yukseklik == 6; });
  const int rested = eng::engine().frameCount();
  untilLocked();
  EXPECT_TRUE(events().cues("kon").empty());
  EXPECT_NEAR((lockFrame() - rested) / 60.0, 1.0, 1.0 / 60.0 + 1e-6);
  EXPECT_EQ(row(9), "XXXX...........");
}

TEST_F(NesneDusus, TurningOffTheStackDuringTheGraceFallsOnWithoutFurtherPoints) {
  startOnFloor("X..............");  // a pillar under column 0 only
  velnor::Nesne* n = piece();
  n->Indir();
  until([&] { return !events().cues("kon").empty(); });
  map().Kaydir(velnor::ParmakKaydirmaYonu::Sol);  // piece columns now over 1 .. 4
  until([&] { return n->Yukseklik > 6; });
  const int fellOn = eng::engine().frameCount();
  untilLocked();
  EXPECT_EQ(oyun().Puan(), 6);
  EXPECT_EQ(events().cues("kon").size(), 1u);  // no second landing, no second grace
  EXPECT_LE(lockFrame() - fellOn, 9);           // one step a frame down to row 17, then the lock
  EXPECT_EQ(row(17), ".XXXX..........");
  EXPECT_EQ(row(10), "X..............");
}

// ---- rotation ----

struct TurnCase {
  std::string name;
  std::string kind;   // "Kare", "Nokta", "T"
  std::map<int, std::string> board;
  int presetTurns;     // rotations before the tested one
  int height;          // set before the tested rotation
  bool accepted;
  int stateAfter;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class NesneDonme : public PieceTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(NesneDonme, RotatesInPlaceOrIsRefusedAndTheGhostIsRefreshedEitherWay) {
  const TurnCase& c = GetParam();
  auto board = c.board;
  board.emplace(0, kEmpty);
  start({"T", "T"}, board);
  if (c.kind == "Kare") replacePiece(std::make_shared<velnor::Kare>());
  if (c.kind == "Nokta") replacePiece(std::make_shared<velnor::Nokta>());
  velnor::Nesne* n = piece();
  for (int i = 0; i < c.presetTurns; ++i) n->Degis();
  n->Yukseklik = c.height;
  auto* ghost = velnor::Izdisum::AktifIzdisum.get();
  ghost->transform().setPosition({9.0f, 9.0f, 9.0f});
  const size_t cuesBefore = events().cues().size();
  n->Degis();
  EXPECT_EQ(n->secilenHal, c.stateAfter);
  const auto cues = events().cues();
  EXPECT_THAT(std::vector<std::string>(cues.begin() + static_cast<long>(cuesBefore), cues.end()),
              ElementsAre(c.accepted ? "donder" : "olmadi"));
  EXPECT_NE(ghost->transform().position(), glm::vec3(9.0f, 9.0f, 9.0f));
  // Exactly the cells of the state shown.
  const auto hal = n->SuAnkiHal();
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(n->NesneKutulari.getNesne(k % 4, k / 4)->getComponent<eng::MeshRenderer>()->enabled, hal[k / 4][k % 4]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Nesne, NesneDonme,
    ::testing::Values(TurnCase{"TFreeSpace", "T", {}, 0, 0, true, 1},
                      TurnCase{"TLastStateWrapsToFirst", "T", {}, 3, 0, true, 0},
                      TurnCase{"TOverlapsABox", "T", {{1, ".X............."}}, 0, 0, false, 0},
                      TurnCase{"TBelowTheBottomRow", "T", {}, 2, 15, false, 2},
                      TurnCase{"KareStaysPut", "Kare", {}, 0, 0, true, 0},
                      TurnCase{"NoktaStaysPut", "Nokta", {}, 0, 0, true, 0}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return i.param.name; });

}  // namespace
