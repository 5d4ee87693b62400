// The ghost's landing place, its hiding during fast drops and its pulse; the next-piece
// preview.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "play/Kare.h"
#include "play/Nokta.h"
#include "test_play_support.h"

using velnor::ParmakKaydirmaYonu;

namespace {

const std::string kEmpty = "...............";

class OyunIzdisum : public playtest::PlayTest {
 protected:
  velnor::Izdisum& ghost() { return *velnor::Izdisum::AktifIzdisum.get(); }
  glm::vec3 ghostAt() { return ghost().transform().position(); }
  std::string ghostCells() {
    std::string s;
    for (int k = 0; k < 16; ++k)
      s += ghost().NesneKutulari.getNesne(k % 4, k / 4)->getComponent<eng::MeshRenderer>()->enabled ? 'X' : '.';
    return s;
  }
  // Lets a turn finish so the next one is taken.
  void turn(ParmakKaydirmaYonu y) {
    map().Kaydir(y);
    frames(15);
  }
};

TEST_F(OyunIzdisum, StandsWhereThePieceWouldComeToRest) {
  start({"Cubuk", "Kare"}, {{0, kEmpty}});
  velnor::Nesne* n = piece();
  n->Degis();  // standing: column 1, rows 0 .. 3
  n->Yukseklik = 2;
  n->IzdisumAyarla();
  EXPECT_EQ(ghostAt(), glm::vec3(0.0f, 0.0f, 0.1f));  // where the piece stands at height 14
  EXPECT_EQ(ghostCells(), ".X...X...X...X..");
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(ghost().NesneKutulari.getNesne(k % 4, k / 4)->getComponent<eng::MeshRenderer>()->material.mainTexture,
              n->Kaplama);
}

TEST_F(OyunIzdisum, FollowsTheColumnsThePieceIsTurnedOver) {
  // An overhang in column 4 at row 8.
  start({"Cubuk", "Kare"}, {{0, kEmpty}, {8, "....X.........."}});
  EXPECT_EQ(ghostAt(), glm::vec3(0.0f, 0.0f, 0.1f));  // lying piece over columns 0 .. 3: the floor
  turn(ParmakKaydirmaYonu::Sol);                       // columns 1 .. 4: stops on the overhang
  EXPECT_EQ(ghostAt(), glm::vec3(0.0f, 10.0f, 0.1f));
  turn(ParmakKaydirmaYonu::Sag);
  piece()->Yukseklik = 6;  // below the overhang now
  turn(ParmakKaydirmaYonu::Sol);
  EXPECT_EQ(map().OdakX, 1);
  EXPECT_EQ(ghostAt(), glm::vec3(0.0f, 0.0f, 0.1f));  // under the overhang, down to the floor
}

TEST_F(OyunIzdisum, HidesAndStaysDuringAFastDropAndShowsWithTheNextPiece) {
  start({"Cubuk", "Kare"}, {{0, kEmpty}});
  const glm::vec3 before = ghostAt();
  piece()->Indir();
  frames(3);
  EXPECT_EQ(ghostCells(), "................");
  EXPECT_EQ(ghostAt(), before);
  untilLocked();
  EXPECT_EQ(ghostCells(), ".........XX..XX.");  // the square's state 0
  EXPECT_EQ(ghostAt(), glm::vec3(0.0f, 1.0f, 0.1f));  // on top of the straight piece in row 17
}

TEST_F(OyunIzdisum, OpacityPulsesBetweenItsBoundsOnVisibleBoxesOnly) {
  start({"Cubuk", "Kare"}, {{0, kEmpty}});
  auto& g = ghost();
  g.Alpha = 0.45f;
  g.SaydamlikYukselt = true;
  frames(1, 0.1f);
  EXPECT_NEAR(g.Alpha, 0.55f, 1e-6f);
  EXPECT_FALSE(g.SaydamlikYukselt);  // passed 0.5: falls from now on
  auto color = [&](int k) { return g.NesneKutulari.getNesne(k % 4, k / 4)->getComponent<eng::MeshRenderer>()->material.color; };
  EXPECT_EQ(color(12), glm::vec4(1.0f, 1.0f, 1.0f, g.Alpha));  // row 3: shown
  EXPECT_EQ(color(0).a, 0.0f);                                 // hidden cells keep their colour
  frames(1, 0.1f);
  EXPECT_NEAR(g.Alpha, 0.45f, 1e-6f);
  g.Alpha = 0.15f;
  frames(1, 0.1f);
  EXPECT_TRUE(g.SaydamlikYukselt);  // 0.05: rises again
}

class OyunGelecekNesne : public playtest::PlayTest {
 protected:
  std::string shown() {
    std::string s;
    auto& p = *velnor::GelecekNesne::AktifGelecekNesne.get();
    for (int k = 0; k < 16; ++k) s += p.NesneKutulari.getNesne(k % 4, k / 4)->activeSelf() ? 'X' : '.';
    return s;
  }
};

TEST_F(OyunGelecekNesne, ShowsThePreviewShapeInTheGivenSprite) {
  start({"T", "T"});
  auto& p = *velnor::GelecekNesne::AktifGelecekNesne.get();
  auto sprite = std::make_shared<eng::Sprite>();
  p.Ayarla(velnor::Kare().GorunenHal, sprite);
  EXPECT_EQ(shown(), ".....XX..XX.....");
  EXPECT_EQ(p.NesneKutulari.getNesne(1, 1)->getComponent<eng::Image>()->sprite, sprite);
  p.Ayarla(velnor::Nokta().GorunenHal, sprite);
  EXPECT_EQ(shown(), ".........X......");
}

TEST_F(OyunGelecekNesne, AnnouncesThePieceAfterTheCurrentOneWithItsPicture) {
  start({"T", "Kare", "L"});
  EXPECT_EQ(piece()->secilenNesneTuru->Ad(), "T");
  EXPECT_EQ(state()["next"], "Kare");
  EXPECT_EQ(shown(), ".....XX..XX.....");
  auto& o = oyun();
  auto k = std::find(o.NesneKaplama.begin(), o.NesneKaplama.end(), o.SonrakiKaplama) - o.NesneKaplama.begin();
  auto& p = *velnor::GelecekNesne::AktifGelecekNesne.get();
  EXPECT_EQ(p.NesneKutulari.getNesne(1, 1)->getComponent<eng::Image>()->sprite, o.NesneSprite.at(static_cast<size_t>(k)));
  // The next piece is drawn in the texture that was announced with it.
  const auto announced = o.SonrakiKaplama;
  piece()->Indir();
  untilLocked();
  EXPECT_EQ(piece()->secilenNesneTuru->Ad(), "Kare");
  EXPECT_EQ(piece()->Kaplama, announced);
  EXPECT_EQ(state()["next"], "L");
}

}  // namespace
