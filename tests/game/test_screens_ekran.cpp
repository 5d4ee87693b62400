#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "screens/Ekran.h"
#include "screens/EkranDegistir.h"
#include "test_fx_fixture.h"

using velnor::Ekran;
using velnor::EkranDegistir;
using velnor::EkranEfekti;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A screen that asks for a fade-in in its own set-up, as the menu and settings screens do.
struct GosterenEkran : eng::ComponentOf<GosterenEkran> {
  void start() override {
    if (auto* e = EkranDegistir::aktifEkran.get()) e->Goster();
  }
};

EkranDegistir& overlay() {
  auto& go = eng::createObject("EkranDegistir");
  for (int i = 0; i < 9; ++i) eng::createObject("Hucre" + std::to_string(i), &go);
  return go.addComponent<EkranDegistir>();
}

// The grid as shown: row 0, row 1, row 2, 'X' for an active cell.
std::string izgara(const EkranDegistir& e) {
  std::string s;
  for (int i = 0; i < 9; ++i) s += e.gameObject().child(i).activeSelf() ? 'X' : '.';
  return s;
}

class EkranTest : public fxtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto& e = eng::engine();
    // The screen is built before the overlay: registration must still come first.
    e.registerScene("EkranTestGrup", [] {
      eng::createObject("Ekran").addComponent<GosterenEkran>();
      eng::createObject("Arayuz").addComponent<eng::CanvasGroup>();
      overlay();
    });
    e.registerScene("EkranTestGrupsuz", [] { overlay(); });
    e.registerScene("EkranTestHedef", [] { eng::createObject("Hedef"); });
  }
  eng::CanvasGroup* grup() const {
    auto all = eng::findAll<eng::CanvasGroup>();
    return all.empty() ? nullptr : all[0];
  }
  // Runs frames until the scene is `ad` (or the limit); returns the game time it took.
  double sahneyeKadar(const std::string& ad, int limit = 200) {
    const double basla = eng::engine().time();
    for (int i = 0; i < limit && eng::engine().sceneName() != ad; ++i) frames(1);
    return eng::engine().time() - basla;
  }
};

TEST_F(EkranTest, ScreensSetUpFindTheOverlayAndFadeIn) {
  eng::loadScene("EkranTestGrup");
  ASSERT_NE(EkranDegistir::aktifEkran.get(), nullptr);
  frames(1);
  EXPECT_EQ(EkranDegistir::aktifEkran->efekt, EkranEfekti::Goster);
  EXPECT_EQ(EkranDegistir::aktifEkran->canvasGrup.get(), grup());
  // Held invisible for 0.25 s, then up to full in 0.25 s.
  frames(14);
  EXPECT_EQ(grup()->alpha, 0.0f);
  frames(2);
  EXPECT_GT(grup()->alpha, 0.0f);
  frames(16);
  EXPECT_EQ(grup()->alpha, 1.0f);
  EXPECT_EQ(EkranDegistir::aktifEkran->efekt, EkranEfekti::Yok);
  frames(60);
  EXPECT_EQ(eng::engine().sceneName(), "EkranTestGrup") << "nothing pending: the fade-in's load does nothing";
}

TEST_F(EkranTest, ChangeFadesOutInAQuarterSecondThenLoadsHalfASecondLater) {
  eng::loadScene("EkranTestGrup");
  frames(90);  // past the fade-in and the load call its end schedules
  Ekran::Yukle("EkranTestHedef");
  ASSERT_NE(grup(), nullptr);
  EXPECT_EQ(grup()->alpha, 1.0f);
  float onceki = 1.0f;
  int adim = 0;
  while (grup()->alpha > 0.0f && adim < 30) {
    frames(1);
    ++adim;
    ASSERT_NE(grup(), nullptr) << "loaded before the fade-out ended";
    EXPECT_LT(grup()->alpha, onceki);
    onceki = grup()->alpha;
  }
  EXPECT_EQ(grup()->alpha, 0.0f);
  EXPECT_NEAR(adim * kDt, 0.25, kDt + 1e-6);
  EXPECT_EQ(eng::engine().sceneName(), "EkranTestGrup");
  EXPECT_NEAR(sahneyeKadar("EkranTestHedef"), 0.5, kDt + 1e-6);
  EXPECT_EQ(eng::engine().sceneName(), "EkranTestHedef");
}

TEST_F(EkranTest, SecondChangeDuringFadeOutRestartsItAndReplacesTheScene) {
  eng::engine().registerScene("EkranTestIkinci", [] { eng::createObject("Ikinci"); });
  eng::loadScene("EkranTestGrup");
  frames(90);
  Ekran::Yukle("EkranTestHedef");
  frames(8);
  ASSERT_NE(grup(), nullptr);
  EXPECT_LT(grup()->alpha, 0.6f);
  Ekran::Yukle("EkranTestIkinci");
  EXPECT_EQ(grup()->alpha, 1.0f);
  EXPECT_LT(sahneyeKadar("EkranTestIkinci"), 0.75 + 2 * kDt);
  EXPECT_EQ(eng::engine().sceneName(), "EkranTestIkinci");
}

TEST_F(EkranTest, ChangeRightAfterAFadeInLoadsWhenTheEarlierCallFires) {
  eng::loadScene("EkranTestGrup");
  frames(50);  // the fade-in ended at about 0.5 s and its load is due at about 1.0 s
  EXPECT_EQ(EkranDegistir::aktifEkran->efekt, EkranEfekti::Yok);
  Ekran::Yukle("EkranTestHedef");
  const double sure = sahneyeKadar("EkranTestHedef");
  EXPECT_EQ(eng::engine().sceneName(), "EkranTestHedef");
  EXPECT_LT(sure, 0.25) << "before the fade-out has finished";
}

TEST_F(EkranTest, LoadsAtOnceWithoutAGroupOrWithoutALiveOverlay) {
  struct Case {
    const char* ad;
    std::function<void()> hazirla;
  };
  const Case cases[] = {
      {"no group", [] { eng::loadScene("EkranTestGrupsuz"); }},
      {"no overlay", [] { eng::loadScene("EkranTestHedef"); }},
      {"overlay of an unloaded scene",
       [] {
         eng::loadScene("EkranTestGrup");
         eng::engine().frame(kDt);
         eng::loadScene("EkranTestGrupsuz");
         eng::engine().frame(kDt);
         eng::destroyImmediate(*eng::find("EkranDegistir"));
         eng::engine().registerScene("EkranTestBos", [] {});
         eng::loadScene("EkranTestBos");
       }},
      {"overlay being destroyed",
       [] {
         eng::loadScene("EkranTestGrup");
         eng::engine().frame(kDt);
         eng::destroy(EkranDegistir::aktifEkran->gameObject());
       }},
  };
  for (const auto& c : cases) {
    eng::resetProcessState();
    c.hazirla();
    frames(1);
    Ekran::Yukle("EkranTestHedef");
    EXPECT_EQ(eng::engine().sceneName(), "EkranTestHedef") << c.ad;
  }
}

TEST_F(EkranTest, GridAnimationShowsEveryFrameInOrderAndWraps) {
  // Row 0, row 1, row 2 of each of the 22 frames.
  const char* desen[22] = {".X.XXX...", ".X..XX.X.", "...XXX.X.", ".X.XX..X.", ".X..X..XX", "..XXXX...",
                           "XX..X..X.", "...XXXX..", "....X....", ".....X...", "..X......", ".X.......",
                           "X........", "...X.....", "......X..", ".......X.", "........X", ".....X...",
                           "....X....", "XX..XX...", ".X.XX.X..", "X.X.X.X.X"};
  eng::loadScene("EkranTestGrupsuz");
  auto& e = *EkranDegistir::aktifEkran;
  for (int i = 1; i <= 22 + 2; ++i) {
    frames(1, 0.1f);  // every frame is longer than a step: one step each
    const int f = i % 22;
    ASSERT_EQ(e.desenIndex, f);
    EXPECT_EQ(izgara(e), desen[f]) << "frame " << f;
  }
}

TEST_F(EkranTest, AnimationStepsEverySecondFrameAtTwentyFps) {
  eng::loadScene("EkranTestGrupsuz");
  auto& e = *EkranDegistir::aktifEkran;
  std::vector<int> gorulen;
  for (int i = 0; i < 7; ++i) {
    frames(1, 0.05f);
    gorulen.push_back(e.desenIndex);
  }
  // The first frame steps at once; after that 0.05 is not past the pause, 0.1 is.
  EXPECT_EQ(gorulen, (std::vector<int>{1, 1, 2, 2, 3, 3, 4}));
}

TEST_F(EkranTest, GoneCellsAreSkipped) {
  eng::loadScene("EkranTestGrupsuz");
  auto& e = *EkranDegistir::aktifEkran;
  eng::destroy(e.gameObject().child(4));
  frames(5, 0.1f);
  EXPECT_EQ(e.desenIndex, 5);
}

}  // namespace
