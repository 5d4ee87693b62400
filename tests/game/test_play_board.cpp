// The board's grid, its ring addressing, the layout of boxes on the cylinder and the end of
// the game with its hand-over to the score list.
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "online/GUI_SkorListesi.h"
#include "play/Dizi2D.h"
#include "test_play_support.h"

using velnor::Dizi2D;
using velnor::GUI_SkorListesi;
using velnor::Map;

namespace {

struct WrapCase {
  int x, column;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.x; }
class MapDizi2DSarma : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MapDizi2DSarma, ColumnsWrapRoundTheRing) {
  EXPECT_EQ(Dizi2D::Sar(GetParam().x, 15), GetParam().column);
}
INSTANTIATE_TEST_SUITE_P(Map, MapDizi2DSarma,
                         ::testing::Values(WrapCase{-1, 14}, WrapCase{-16, 14}, WrapCase{30, 0}, WrapCase{15, 0},
                                           WrapCase{14, 14}, WrapCase{0, 0}, WrapCase{-15, 0}));

class MapTahta : public fxtest::GameTest {
 protected:
  eng::GameObject& box(const std::string& name = "Kutu") {
    auto& g = eng::createObject(name, &board->gameObject());
    g.addComponent<eng::MeshRenderer>().mesh = "box";
    return g;
  }
  void SetUp() override {
    GameTest::SetUp();
    board = &eng::createObject("Map").addComponent<Map>();
  }
  Map* board = nullptr;
};

TEST_F(MapTahta, GridHoldsReferencesAndRejectsCellsOutsideIt) {
  Dizi2D d(15, 18);
  auto& a = eng::createObject("a");
  auto& b = eng::createObject("b");
  d.setNesne(0, 17, &a);
  d.setNesne(14, 0, &b);
  EXPECT_EQ(d.getNesne2(15, 17), &a);  // wraps to column 0
  EXPECT_EQ(d.getNesne2(-1, 0), &b);   // wraps to column 14
  EXPECT_EQ(d.getNesne(1, 17), nullptr);
  EXPECT_THROW(d.getNesne(15, 0), std::out_of_range);
  EXPECT_THROW(d.getNesne2(0, 18), std::out_of_range);  // rows never wrap
  EXPECT_THROW(d.getNesne2(0, -1), std::out_of_range);
  EXPECT_THROW(d.setNesne(-1, 0, &a), std::out_of_range);
  // A destroyed object reads as an empty cell.
  eng::destroyImmediate(a);
  EXPECT_EQ(d.getNesne(0, 17), nullptr);
}

TEST_F(MapTahta, PieceCoordinatesGoThroughTheFocusColumn) {
  auto& k = box();
  board->setKutu(-1, 10, k);  // OdakX 0: column 14
  EXPECT_EQ(board->Kutular.getNesne(14, 10), &k);
  board->OdakX = -16;
  EXPECT_EQ(board->getKutu(0, 10), &k);
  auto& k2 = box();
  board->Kutular.setNesne(2, 5, &k2);
  board->OdakX = 30;
  EXPECT_EQ(board->getKutu(2, 5), &k2);
}

TEST_F(MapTahta, LayoutTurnsEachBoxToItsColumnAtOnceAndGlidesItToItsRow) {
  auto& moving = box();
  moving.transform().setLocalPosition({0.0f, 20.0f, 0.0f});
  auto& resting = box();
  resting.transform().setLocalPosition({0.3f, 17.0f - 9.0f, -0.2f});
  board->Kutular.setNesne(3, 12, &moving);
  board->Kutular.setNesne(7, 9, &resting);
  board->Sirala();
  auto turned = [](eng::GameObject& g, float y) {
    return std::abs(glm::dot(g.transform().localRotation(), eng::quatFromEuler({270.0f, y, 0.0f})));
  };
  EXPECT_NEAR(turned(moving, -72.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(turned(resting, -168.0f), 1.0f, 1e-5f);
  frames(6);  // 0.1 s: half way
  EXPECT_NEAR(moving.transform().localPosition().y, 12.5f, 0.3f);
  frames(7);
  EXPECT_EQ(moving.transform().localPosition(), glm::vec3(0.0f, 5.0f, 0.0f));
  // Already at its height: no glide, so x and z stay as they were.
  EXPECT_EQ(resting.transform().localPosition(), glm::vec3(0.3f, 8.0f, -0.2f));
}

TEST_F(MapTahta, StoringIntoTheTopFourRowsEndsTheGameForWhoeverAnswersIt) {
  // A bare board, no session: its answers get an empty result, the end-of-game answers after a second.
  std::vector<std::string> olanlar;
  board->OyunBittiCevaplari.emplace_back(
      [&](const velnor::OyunSonu& s) { olanlar.push_back("bitti " + std::to_string(s.Puan) + " " + std::to_string(s.Seviye)); });
  board->OyunBittiCevaplari.emplace_back([&](const velnor::OyunSonu&) { olanlar.push_back("ikinci"); });
  board->SkorGosterCevaplari.emplace_back([&] { olanlar.push_back("skor"); });
  board->setKutu(0, 4, box());
  EXPECT_TRUE(olanlar.empty());
  auto& top = box();
  board->setKutu(5, 3, top);
  EXPECT_EQ(board->Kutular.getNesne(5, 3), &top);  // stored and laid out all the same
  board->setKutu(6, 2, box());                     // the game ends once
  EXPECT_EQ(olanlar, (std::vector<std::string>{"bitti 0 1", "ikinci"}));
  frames(59);
  EXPECT_EQ(olanlar.size(), 2u);
  frames(2);
  EXPECT_EQ(olanlar, (std::vector<std::string>{"bitti 0 1", "ikinci", "skor"}));
}

class MapOyunSonu : public playtest::PlayTest {};

TEST_F(MapOyunSonu, HandsOverWholeSecondsAndTheLevelOfTheLines) {
  start({"T"}, {{0, "..............."}});
  oyun().Puan(321);
  oyun().fYokEdilenCubukSayisi = 74;
  oyun().GecenZaman = 59.9f;
  map().OyunBitti();
  EXPECT_TRUE(oyun().OyunBitti);
  EXPECT_TRUE(GUI_SkorListesi::OyunSonucu);
  EXPECT_EQ(GUI_SkorListesi::Puan, 321);
  EXPECT_EQ(GUI_SkorListesi::Seviye, 3);
  EXPECT_EQ(GUI_SkorListesi::Sure, 59);
  // The best goes with the game's recording, once its last frame is over.
  frames(1);
  EXPECT_EQ(store.getInt("EnIyiSkor"), 321);
  // Once ended, a second call changes nothing and schedules nothing more.
  oyun().Puan(999);
  map().OyunBitti();
  EXPECT_EQ(GUI_SkorListesi::Puan, 321);
  EXPECT_THAT(events().vibrations(), ::testing::ElementsAre(750));
  // No piece comes after the end.
  const size_t pieces = eng::findAll<velnor::Nesne>().size();
  oyun().YeniNesne();
  EXPECT_EQ(eng::findAll<velnor::Nesne>().size(), pieces);
  until([] { return eng::engine().sceneName() == "SkorListesi"; }, 200);
  EXPECT_EQ(eng::engine().sceneName(), "SkorListesi");
  EXPECT_THAT(events().scenes(), ::testing::ElementsAre("Oyun", "SkorListesi"));
  // The game scene's instances went with it.
  EXPECT_FALSE(velnor::Oyun::AktifOyun);
  EXPECT_FALSE(velnor::Map::AktifMap);
  EXPECT_FALSE(velnor::Nesne::AktifNesne);
  EXPECT_FALSE(velnor::Izdisum::AktifIzdisum);
  EXPECT_FALSE(velnor::GelecekNesne::AktifGelecekNesne);
}

// Runs after the piece in every frame: in the frame of the lock it tries the piece and the
// ring, as a later control in the same frame would.
struct SonraGelen : eng::ComponentOf<SonraGelen> {
  bool denedi = false;
  void update() override {
    velnor::Oyun* o = velnor::Oyun::AktifOyun.get();
    if (denedi || !o || !o->OyunBitti) return;
    denedi = true;
    if (velnor::Nesne* n = velnor::Nesne::AktifNesne.get()) {
      n->Degis();
      n->Indir();
      n->IzdisumAyarla();
    }
  }
};

TEST_F(MapOyunSonu, TheLastPieceTakesNoCommandsOnceItHasLocked) {
  // A standing straight piece dropped onto a box in row 6 locks into rows 2 .. 5.
  start({"Cubuk", "Kare"}, {{6, ".X............."}});
  auto& probe = eng::createObject("SonraGelen").addComponent<SonraGelen>();
  piece()->Degis();
  piece()->Indir();
  until([&] { return oyun().OyunBitti; });
  EXPECT_TRUE(probe.denedi);
  // Its boxes are the board's now, all shown; the piece itself is gone after its frame.
  for (int r = 2; r <= 5; ++r) EXPECT_TRUE(map().Kutular.getNesne(1, r)->getComponent<eng::MeshRenderer>()->enabled) << r;
  EXPECT_FALSE(velnor::Nesne::AktifNesne);
  EXPECT_THAT(events().cues(), ::testing::ElementsAre("donder", "donder", "hizli", "kon", "bitti"));
  eng::input().queueKey(eng::Key::Up, true);
  eng::input().queueKey(eng::Key::Down, true);
  frames(2);
  EXPECT_EQ(state()["piece"], nullptr);
  EXPECT_EQ(row(2), ".X.............");
  EXPECT_EQ(row(5), ".X.............");
}

}  // namespace
