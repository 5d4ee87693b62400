// Turning the ring under the piece: direction, inverted controls, refusals (also across
// the wrap), the pace of turns and the ornament's spin.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fx/Donder.h"
#include "prefs/Tercihler.h"
#include "test_play_support.h"

using velnor::ParmakKaydirmaYonu;

namespace {

const std::string kEmpty = "...............";

// The angle is read in the range from 0 to 360 degrees, so a turn of -24 shows as 336.
float boardAngle() { return velnor::Map::AktifMap->transform().eulerAngles().y; }
float spinY() { return velnor::Map::AktifMap->Zirve->getComponent<velnor::Donder>()->AciFarki.y; }

// One column is 360 / 15 = 24 degrees. The spin's sign follows the direction left after inversion,
// and it is expected even when the turn is refused.
struct TurnCase {
  std::string name;
  bool inverted;
  ParmakKaydirmaYonu request;
  std::string row3;  // boxes beside the lying straight piece (row 3, columns 0 .. 3)
  int odakX;
  float angle;
  float spin;
  std::string cue;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class MapDonus : public playtest::PlayTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(MapDonus, TurnsOneColumnOrRefusesAndTheOrnamentFollowsTheRequest) {
  const TurnCase& c = GetParam();
  // Set before the game starts, so the inversion already holds when the request is made.
  if (c.inverted) velnor::Tercihler::TersMi(velnor::TersKontrol::Ters);
  start({"Cubuk", "Kare"}, {{0, kEmpty}, {3, c.row3}});
  auto* ghost = velnor::Izdisum::AktifIzdisum.get();
  const glm::vec3 ghostBefore = ghost->transform().position();
  map().Kaydir(c.request);
  EXPECT_EQ(map().OdakX, c.odakX);
  EXPECT_EQ(spinY(), c.spin);
  // The first cue comes from the piece's own start, before any request; only the second one
  // answers the turn.
  EXPECT_THAT(events().cues(), ::testing::ElementsAre("donder", c.cue));
  frames(3);
  // The first step runs at once: four of the six steps are done.
  if (c.odakX != 0) {
    // Each step is 24 / 6 = 4 degrees, so four steps give 16, or 360 - 16 = 344 the other way.
    EXPECT_NEAR(boardAngle(), c.odakX > 0 ? 16.0f : 344.0f, 1e-3f);
  }
  frames(3);  // 0.1 s
  EXPECT_NEAR(boardAngle(), c.angle, 1e-3f);
  if (c.odakX == 0) {
    EXPECT_EQ(ghost->transform().position(), ghostBefore);
  }
  // The board has reached its angle by now, yet an accepted turn still counts as running; a
  // refused one never sets the flag.
  EXPECT_EQ(map().Kaydiriliyor, c.odakX != 0);
}

// Sol raises OdakX, which puts the lying piece over columns 1 to 4, so a box in column 4 blocks
// it. Sag lowers it to -1, over columns 14, 0, 1 and 2. With inverted controls Sag acts as Sol and
// meets the box in column 4.
INSTANTIATE_TEST_SUITE_P(
    Map, MapDonus,
    ::testing::Values(TurnCase{"Sol", false, ParmakKaydirmaYonu::Sol, kEmpty, 1, 24.0f, 30.0f, "kaydir"},
                      TurnCase{"Sag", false, ParmakKaydirmaYonu::Sag, kEmpty, -1, 336.0f, -30.0f, "kaydir"},
                      TurnCase{"SolInverted", true, ParmakKaydirmaYonu::Sol, kEmpty, -1, 336.0f, -30.0f, "kaydir"},
                      TurnCase{"SagInverted", true, ParmakKaydirmaYonu::Sag, kEmpty, 1, 24.0f, 30.0f, "kaydir"},
                      TurnCase{"SolBlocked", false, ParmakKaydirmaYonu::Sol, "....X..........", 0, 0.0f, 30.0f, "olmadi"},
                      // Column 14 is the neighbour of column 0.
                      TurnCase{"SagBlockedAcrossTheWrap", false, ParmakKaydirmaYonu::Sag, "..............X", 0, 0.0f,
                               -30.0f, "olmadi"},
                      TurnCase{"InvertedRefusalStillSpins", true, ParmakKaydirmaYonu::Sag, "....X..........", 0, 0.0f,
                               30.0f, "olmadi"}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return i.param.name; });

class MapDonusTemposu : public playtest::PlayTest {};

TEST_F(MapDonusTemposu, RequestsDuringATurnAreDroppedAndTheNextIsTakenAfterIt) {
  start({"Cubuk", "Kare"}, {{0, kEmpty}});
  map().Kaydir(ParmakKaydirmaYonu::Sol);
  frames(3);  // 0.05 s
  map().Kaydir(ParmakKaydirmaYonu::Sol);
  EXPECT_EQ(map().OdakX, 1);
  EXPECT_EQ(events().cues("kaydir").size(), 1u);
  // Together with the 3 frames above this makes 15 frames at 60 a second. Had the dropped request
  // been queued instead, OdakX would end at 3 and not at 2.
  frames(12);  // 0.25 s after the first
  map().Kaydir(ParmakKaydirmaYonu::Sol);
  EXPECT_EQ(map().OdakX, 2);
  EXPECT_EQ(events().cues("kaydir").size(), 2u);
}

TEST_F(MapDonusTemposu, FifteenTurnsComeFullCircleOverTheSameColumns) {
  // The 15 turns take 225 frames, under four seconds, so a piece stepping once a second is still
  // far above row 17 and cannot disturb these boxes.
  start({"Cubuk", "Kare"}, {{17, "X.X.X.XX......X"}});
  for (int i = 0; i < 15; ++i) {
    map().Kaydir(ParmakKaydirmaYonu::Sol);
    frames(15);
  }
  // OdakX keeps counting past the ring's 15 columns; the wrap happens only when a column is looked
  // up.
  EXPECT_EQ(map().OdakX, 15);
  const float a = boardAngle();
  // A full circle can read as just above 0 or just below 360, so the shorter way round is
  // compared: 359.995 counts as 0.005.
  EXPECT_NEAR(std::min(a, 360.0f - a), 0.0f, 1e-2f);
  for (int c = 0; c < 15; ++c) EXPECT_EQ(map().getKutu(c, 17), map().Kutular.getNesne(c, 17)) << c;
  // The settled boxes turned with the board.
  auto* box = map().Kutular.getNesne(14, 17);
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(box->transform().rotation(), eng::quatFromEuler({270.0f, -24.0f * 14, 0.0f}))), 1.0f,
              1e-4f);
}

TEST_F(MapDonusTemposu, AfterGameOverTheRingNoLongerTurns) {
  // A standing straight piece dropped onto a box in row 6 comes to rest in rows 2 to 5.
  start({"Cubuk", "Kare"}, {{6, ".X............."}});
  piece()->Degis();
  piece()->Indir();
  untilLocked();
  ASSERT_TRUE(oyun().OyunBitti);
  const float spin = spinY();
  const size_t cues = events().cues().size();
  map().Kaydir(ParmakKaydirmaYonu::Sag);
  frames(10);
  EXPECT_EQ(map().OdakX, 0);
  EXPECT_NEAR(boardAngle(), 0.0f, 1e-3f);
  EXPECT_EQ(spinY(), spin);
  EXPECT_EQ(events().cues().size(), cues);  // not even the refusal cue
}

}  // namespace
