/*
 * Checks the move, turn, scale, wobble and fade routines by stepping them at 1/60 s a frame. A
 * runner object executes each routine while a separate target is changed by it, so the target can
 * be destroyed without taking the routine's owner along. The target's recorder notes each message
 * with its game time in mesajlar, and kac() and zamani() read from that list how often and when a
 * notice came. start() already applies a routine's first step, so a test can check a value before
 * it runs further frames.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "fx/Hareketlendirme.h"
#include "test_fx_fixture.h"

using velnor::Hareketlendirme;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class HareketTest : public fxtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    frames(1);  // a frame has run, so the frame time is 1/60 when routines start
    // The runner's own recorder gets no journal, so mesajlar holds only what the target receives.
    runner = &eng::createObject("Runner").addComponent<fxtest::Kayitci>();
    hedef = &eng::createObject("Hedef");
    hedef->addComponent<fxtest::Kayitci>().journal = &mesajlar;
  }
  void start(eng::Routine r) { runner->startRoutine(std::move(r)); }
  // Game time of the first message of that name, or -1.
  double zamani(const std::string& ad) const {
    for (auto& [n, t] : mesajlar)
      if (n == ad) return t;
    return -1.0;
  }
  // Each comparison adds 0 or 1, so a name that never came gives 0.
  int kac(const std::string& ad) const {
    int n = 0;
    for (auto& m : mesajlar) n += m.first == ad;
    return n;
  }
  fxtest::Kayitci* runner = nullptr;
  eng::GameObject* hedef = nullptr;
  std::vector<std::pair<std::string, double>> mesajlar;
};

TEST_F(HareketTest, MoveReachesTheEndExactlyThenNotifiesAfterThePause) {
  const glm::vec3 bas(0, 5, 0), bit(0, 4, 0);
  start(Hareketlendirme::Hareket(*hedef, bas, bit, 0.2f));
  // 0.2 s is twelve frames, so the first step covers 1/12 of the way: y goes from 5 to about
  // 4.917.
  EXPECT_NEAR(hedef->transform().position().y, 5.0f - 1.0f / 12.0f, 1e-5f) << "first step runs at once";
  // Starts at 1 because start() has already applied one step.
  int adim = 1;
  while (hedef->transform().position() != bit && adim < 30) {
    frames(1);
    ++adim;
  }
  EXPECT_EQ(hedef->transform().position(), bit);
  EXPECT_GE(adim, 12);
  EXPECT_LE(adim, 13);
  // The float sum of twelve 1/12 steps may land just short of 1 while the position already
  // rounds to the end: then one more step applies the same value before the pause begins.
  const double tamam = eng::engine().time() + kDt;
  // The pause of 0.075 s is four and a half frames: one frame is too early for the notice, ten
  // more are enough.
  frames(1);
  EXPECT_EQ(kac("HareketBitti"), 0);
  frames(10);
  ASSERT_EQ(kac("HareketBitti"), 1);
  EXPECT_GE(zamani("HareketBitti") - tamam, 0.075 - 1e-6);
  EXPECT_LT(zamani("HareketBitti") - tamam, 0.075 + 2 * kDt + 1e-6);
  EXPECT_EQ(kac("Hareket"), 0);
  EXPECT_EQ(hedef->transform().position(), bit);
}

TEST_F(HareketTest, MoveFlagsChooseTheNotices) {
  // The first flag asks for a Hareket message with each step, the second for the closing
  // HareketBitti. 0.1 s makes six steps.
  start(Hareketlendirme::Hareket(*hedef, glm::vec3(0), glm::vec3(1), 0.1f, true, false));
  frames(20);
  EXPECT_EQ(kac("Hareket"), 6);  // one per applied step
  EXPECT_EQ(kac("HareketBitti"), 0);
}

TEST_F(HareketTest, MoveWritesWorldPosition) {
  auto& ebeveyn = eng::createObject("Ebeveyn");
  ebeveyn.transform().setPosition(glm::vec3(10, 0, 0));
  hedef->transform().setParent(&ebeveyn.transform());
  start(Hareketlendirme::Hareket(*hedef, glm::vec3(0, 5, 0), glm::vec3(0, 4, 0), 0.1f, false, false));
  frames(10);
  EXPECT_EQ(hedef->transform().position(), glm::vec3(0, 4, 0));
  // The parent stands at x 10, so world x 0 is local x -10. Had the routine written the local
  // position, the world x would be 10.
  EXPECT_EQ(hedef->transform().localPosition(), glm::vec3(-10, 4, 0));
}

TEST_F(HareketTest, ThreeArgumentMoveStartsWhereTheObjectStoodWhenBuilt) {
  hedef->transform().setPosition(glm::vec3(0, 6, 0));
  eng::Routine r = Hareketlendirme::Hareket(*hedef, glm::vec3(0, 0, 0), 0.1f);
  // Moving the object between building and starting must not count. A start point read at the
  // first step would give y 100 - 100/6, about 83.3, instead of 5.
  hedef->transform().setPosition(glm::vec3(100, 100, 100));
  start(std::move(r));
  EXPECT_NEAR(hedef->transform().position().y, 6.0f - 1.0f, 1e-5f);  // 1/6 of the way from y 6
  EXPECT_NEAR(hedef->transform().position().x, 0.0f, 1e-5f);
  frames(20);
  EXPECT_EQ(kac("HareketBitti"), 1) << "the three-argument form notifies by default";
}

TEST_F(HareketTest, TurnGoesForwardThroughThreeSixtyInWorldSpace) {
  auto& ebeveyn = eng::createObject("Ebeveyn");
  ebeveyn.transform().setEulerAngles(glm::vec3(0, 90, 0));
  hedef->transform().setParent(&ebeveyn.transform());
  start(Hareketlendirme::AciDegistir(*hedef, glm::vec3(0, 350, 0), glm::vec3(0, 374, 0), 0.1f));
  float onceki = 350.0f, toplam = 0.0f;
  for (int i = 0; i < 12; ++i) {
    float y = hedef->transform().eulerAngles().y;
    // Adding 720 keeps the value positive across the wrap: from 358 to 2 gives -356 + 720 = 364,
    // which is a step of 4. A backward step of 4 would come out as 356 and break the limit below.
    float adim = std::fmod(y - onceki + 720.0f, 360.0f);
    EXPECT_LE(adim, 24.0f + 1e-3f) << "never turns backwards";
    toplam += adim;
    onceki = y;
    frames(1);
  }
  EXPECT_NEAR(toplam, 24.0f, 1e-3f);
  EXPECT_NEAR(hedef->transform().eulerAngles().y, 14.0f, 1e-3f);
  // World 14 under a parent turned by 90 is local -76, read back as 284.
  EXPECT_NEAR(hedef->transform().localEulerAngles().y, 284.0f, 1e-3f);
}

TEST_F(HareketTest, ScaleNotifiesAtOnceTurnWaitsTheExtraPause) {
  auto& ikinci = eng::createObject("Ikinci");
  std::vector<std::pair<std::string, double>> aciMesajlari;
  // The second target gets its own list, so the two closing notices cannot be mixed up.
  ikinci.addComponent<fxtest::Kayitci>().journal = &aciMesajlari;
  start(Hareketlendirme::BoyutDegistir(*hedef, glm::vec3(1), glm::vec3(2), 0.1f));
  start(Hareketlendirme::AciDegistir(ikinci, glm::vec3(0), glm::vec3(0, 24, 0), 0.1f));
  double sonDegisim = -1;
  glm::vec3 onceki = hedef->transform().localScale();
  for (int i = 0; i < 20; ++i) {
    frames(1);
    if (hedef->transform().localScale() != onceki) sonDegisim = eng::engine().time();
    onceki = hedef->transform().localScale();
  }
  EXPECT_EQ(hedef->transform().localScale(), glm::vec3(2));
  ASSERT_EQ(kac("HareketBitti"), 1);
  EXPECT_NEAR(zamani("HareketBitti") - sonDegisim, kDt, 1e-6) << "the frame after the last change";
  ASSERT_EQ(aciMesajlari.size(), 1u);
  // Both routines last 0.1 s and start together, so the gap between their notices is the turn's
  // extra pause.
  EXPECT_GE(aciMesajlari[0].second - zamani("HareketBitti"), 0.075 - 1e-6);
}

TEST_F(HareketTest, WobbleAlongZSettlesNearRestAndStops) {
  const glm::vec3 konum(1, 2, 3);
  start(Hareketlendirme::OynakHareket(*hedef, konum, 0.35f, 0, 0, 6));
  // First step: t = (1/60) / 0.35, a sine of period 0.3 * 0.35 s halving every 0.035 s.
  const double t = (1.0 / 60) / 0.35;
  const double w = std::pow(2.0, -10 * t) * std::sin(2 * M_PI * 0.35 * t / (0.3 * 0.35));
  // In numbers: t is about 0.048 and w about 0.604, so z is near 6.62 after one step.
  EXPECT_NEAR(hedef->transform().localPosition().z, 3 + 6 * w, 1e-4);
  float enBuyuk = 0.0f;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    auto p = hedef->transform().localPosition();
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    enBuyuk = std::max(enBuyuk, std::abs(p.z - 3.0f));
  }
  EXPECT_GT(enBuyuk, 2.0f);
  const float son = hedef->transform().localPosition().z;
  EXPECT_NE(son, 3.0f) << "no final placement";
  // At t = 1 the swing has shrunk to 2^-10 = 1/1024 of its size, so at most about 0.006 is left.
  EXPECT_LE(std::abs(son - 3.0f), 6.0f / 1024.0f);
  EXPECT_EQ(kac("HareketBitti"), 0);
  // Puts the object at rest by hand; a routine still running would move it off again in the next
  // frames.
  hedef->transform().setLocalPosition(konum);
  frames(5);
  EXPECT_EQ(hedef->transform().localPosition(), konum) << "the routine has ended";
}

TEST_F(HareketTest, ScaleWobbleCentresOnOneWhateverTheScaleWas) {
  hedef->transform().setLocalScale(glm::vec3(3));
  start(Hareketlendirme::OynakHareketScale(*hedef, 0.35f, 0.5f, 0.5f, 0));
  frames(40);
  auto s = hedef->transform().localScale();
  EXPECT_LE(std::abs(s.x - 1.0f), 0.5f / 1024.0f);
  EXPECT_EQ(s.x, s.y);
  // An amplitude of 0 leaves z at exactly 1, not at the 3 it had before.
  EXPECT_EQ(s.z, 1.0f);
}

TEST_F(HareketTest, RendererFadeOvershootsKeepsColourAndNotifies) {
  auto& r = hedef->addComponent<eng::MeshRenderer>();
  r.material.color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
  auto& baska = eng::createObject("Baska").addComponent<eng::MeshRenderer>();
  // The second renderer starts from the same material, to show that the fade reaches the target's
  // alone.
  baska.material = r.material;
  start(Hareketlendirme::SaydamlikDegistir(*hedef, 1.0f, 0.0f, 0.5f));
  frames(40);
  EXPECT_LE(r.material.color.a, 0.0f);
  // The fade ends on the step that reaches or passes the end value, so alpha may lie below 0 by up
  // to one step: (1/60) / 0.5 = 1/30.
  EXPECT_GE(r.material.color.a, -1.0f / 60 / 0.5f - 1e-6f);
  EXPECT_EQ(glm::vec3(r.material.color), glm::vec3(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(baska.material.color.a, 1.0f);
  EXPECT_EQ(kac("HareketBitti"), 1);
}

TEST_F(HareketTest, FadeBetweenEqualValuesStillTakesItsTime) {
  auto& r = hedef->addComponent<eng::MeshRenderer>();
  start(Hareketlendirme::SaydamlikDegistir(*hedef, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(r.material.color.a, 0.5f);
  const double basla = eng::engine().time();
  // Alpha does not change here, so only the time of the notice shows how long the fade ran. The
  // limit of 60 frames ends the loop if no notice comes.
  for (int i = 0; i < 60 && kac("HareketBitti") == 0; ++i) frames(1);
  ASSERT_EQ(kac("HareketBitti"), 1);
  EXPECT_NEAR(zamani("HareketBitti") - basla, 0.5, 2 * kDt);
}

TEST_F(HareketTest, FadeWithoutTimeEndsInItsFirstStep) {
  hedef->addComponent<eng::MeshRenderer>().material.color.a = 0.3f;
  start(Hareketlendirme::SaydamlikDegistir(*hedef, 1.0f, 0.0f, 0.0f));
  // With no time to fill, the notice comes within start() itself, and alpha keeps its 0.3: neither
  // the start nor the end value is written.
  EXPECT_EQ(kac("HareketBitti"), 1);
  EXPECT_EQ(hedef->getComponent<eng::MeshRenderer>()->material.color.a, 0.3f);
}

TEST_F(HareketTest, ImageFadeEndsSilently) {
  auto& img = hedef->addComponent<eng::Image>();
  img.color = glm::vec4(1, 0, 0, 0);
  start(Hareketlendirme::SaydamlikDegistir(img, 0.0f, 1.0f, 0.25f));
  frames(30);
  EXPECT_GE(img.color.a, 1.0f);
  EXPECT_LE(img.color.a, 1.0f + 1.0f / 60 / 0.25f + 1e-6f);
  EXPECT_EQ(glm::vec3(img.color), glm::vec3(1, 0, 0));
  EXPECT_EQ(kac("HareketBitti"), 0);
  // Silent means both: no message to the object and no log line about a message nobody took.
  EXPECT_FALSE(rec.logged("has no receiver"));
}

TEST_F(HareketTest, GoneTargetEndsTheRoutineQuietly) {
  struct Case {
    const char* ad;
    eng::Routine (*yap)(eng::GameObject&);
    int bekle;  // frames before the target goes
  };
  // The pause case moves for 0.05 s, three steps, so five frames after the start it is inside its
  // 0.075 s wait. The others lose their target while still changing it.
  const Case cases[] = {
      {"move, mid-way", [](eng::GameObject& g) { return Hareketlendirme::Hareket(g, glm::vec3(0), glm::vec3(1), 0.2f); }, 3},
      {"move, in the pause", [](eng::GameObject& g) { return Hareketlendirme::Hareket(g, glm::vec3(0), glm::vec3(1), 0.05f); }, 5},
      {"turn", [](eng::GameObject& g) { return Hareketlendirme::AciDegistir(g, glm::vec3(0), glm::vec3(0, 24, 0), 0.1f); }, 2},
      {"scale", [](eng::GameObject& g) { return Hareketlendirme::BoyutDegistir(g, glm::vec3(0), glm::vec3(1), 0.1f); }, 3},
      {"wobble", [](eng::GameObject& g) { return Hareketlendirme::OynakHareket(g, glm::vec3(0), 0.35f, 1, 1, 1); }, 2},
      {"fade", [](eng::GameObject& g) {
         g.addComponent<eng::MeshRenderer>();
         return Hareketlendirme::SaydamlikDegistir(g, 1, 0, 0.1f);
       }, 3},
  };
  for (const auto& c : cases) {
    // Cases share one list, so it is emptied before each to keep a failure with its own case.
    mesajlar.clear();
    auto& g = eng::createObject("Gecici");
    g.addComponent<fxtest::Kayitci>().journal = &mesajlar;
    start(c.yap(g));
    frames(c.bekle);
    eng::destroy(g);  // marked now, deleted at the end of the next frame
    // Half a second outlasts the longest routine here, 0.35 s, so a late notice would have shown
    // up.
    frames(30);
    EXPECT_TRUE(mesajlar.empty()) << c.ad;
  }
  EXPECT_FALSE(rec.logged("has no receiver"));
}

}  // namespace
