/*
 * Runs the small effect components inside a live engine and checks what they leave on their
 * objects after a known number of frames. A test builds an object, adds the effect and steps the
 * engine with frames(), since the effects do their work in frames and not when they are added.
 * Objects that may be destroyed are watched through an eng::Ref, which turns false once its target
 * is gone. The logo tests share the picture pointer that logo() fills, so logo() has to run before
 * img is read.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "fx/ArkaPlanResim.h"
#include "fx/Donder.h"
#include "fx/LogoEfekt.h"
#include "fx/YokEt.h"
#include "test_fx_fixture.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class HareketEfektTest : public fxtest::GameTest {};

// A box as the board's template makes it: a renderer in its own material, particles on a child.
eng::GameObject& kutu(eng::ParticleSystem** ps) {
  auto& k = eng::createObject("Kutu");
  auto& r = k.addComponent<eng::MeshRenderer>();
  r.mesh = "box";
  r.material.color = glm::vec4(0.9f, 0.1f, 0.2f, 1.0f);
  auto& p = eng::createObject("Parcacik", &k);
  *ps = &p.addComponent<eng::ParticleSystem>();
  return k;
}

TEST_F(HareketEfektTest, VanishingBoxShowsOnlyParticlesInItsMaterialThenGoes) {
  eng::ParticleSystem* ps = nullptr;
  auto& k = kutu(&ps);
  eng::Ref<eng::GameObject> ref(&k);
  frames(1);
  k.addComponent<velnor::YokEt>();
  frames(1);  // its set-up runs before this frame's drawing
  EXPECT_FALSE(k.getComponent<eng::MeshRenderer>()->enabled);
  EXPECT_TRUE(ps->alive());
  EXPECT_EQ(ps->material.color, glm::vec4(0.9f, 0.1f, 0.2f, 1.0f));
  // The clock is read after the set-up frame, so the 2 s lifetime counts from there; the 3 s limit
  // ends the loop if the box never goes.
  const double basla = eng::engine().time();
  while (ref && eng::engine().time() < basla + 3.0) frames(1);
  EXPECT_FALSE(ref);
  EXPECT_NEAR(eng::engine().time() - basla, 2.0, kDt + 1e-6);
}

TEST_F(HareketEfektTest, VanishingBoxGoesAtOnceOnMoveEnd) {
  eng::ParticleSystem* ps = nullptr;
  auto& k = kutu(&ps);
  eng::Ref<eng::GameObject> ref(&k);
  k.addComponent<velnor::YokEt>();
  frames(2);
  EXPECT_EQ(k.sendMessage("HareketBitti"), 1);
  // Only three frames run in all, 0.05 s, so the 2 s lifetime cannot have ended the box; the
  // message did.
  frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(HareketEfektTest, VanishWithoutRendererOrParticlesStillEnds) {
  auto& k = eng::createObject("Yalin");
  eng::Ref<eng::GameObject> ref(&k);
  k.addComponent<velnor::YokEt>();
  // 125 frames are about 2.08 s, just over the 2 s that a box with all its parts takes.
  frames(125);
  EXPECT_FALSE(ref);
}

TEST_F(HareketEfektTest, SpinnerTurnsAboutItsOwnAxesFromItsFirstFrame) {
  auto& g = eng::createObject("Zirve");
  g.transform().setLocalEulerAngles(glm::vec3(90, 0, 0));  // tilted: own and world y differ
  auto& d = g.addComponent<velnor::Donder>();
  d.AciFarki = glm::vec3(0, 30, 0);
  const glm::quat once = g.transform().localRotation();
  frames(60);
  // Sixty frames of 1/60 s at 30 degrees a second about the object's own y.
  const glm::quat beklenen = once * eng::quatFromEuler(glm::vec3(0, 30.0f * kDt * 60, 0));
  const glm::quat q = g.transform().localRotation();
  // A quaternion and its negative are the same turn, so the sign of the dot product is dropped.
  EXPECT_NEAR(std::abs(glm::dot(q, beklenen)), 1.0f, 1e-5f);
  d.AciFarki = glm::vec3(0, -30, 0);
  frames(60);
  EXPECT_NEAR(std::abs(glm::dot(g.transform().localRotation(), once)), 1.0f, 1e-5f);
}

TEST_F(HareketEfektTest, BackgroundPictureMovesOntoTheAxisAndShrinks) {
  auto& g = eng::createObject("ArkaPlan");
  g.transform().setPosition(glm::vec3(3, 4, -7));
  g.addComponent<velnor::ArkaPlanResim>();
  EXPECT_EQ(g.transform().position(), glm::vec3(3, 4, -7)) << "nothing before its first frame";
  frames(1);
  EXPECT_EQ(g.transform().position(), glm::vec3(0, 0, -7));
  EXPECT_EQ(g.transform().localScale(), glm::vec3(0));
}

class HareketLogoTest : public fxtest::GameTest {
 protected:
  velnor::LogoEfekt& logo() {
    auto& g = eng::createObject("Logo");
    img = &g.addComponent<eng::Image>();
    return g.addComponent<velnor::LogoEfekt>();
  }
  eng::Image* img = nullptr;
};

TEST_F(HareketLogoTest, StartsWhiteWithinItsRangeAndStaysThere) {
  logo();
  for (int i = 0; i < 60 * 30; ++i) {
    frames(1);
    ASSERT_GE(img->color.a, 0.5f);
    ASSERT_LE(img->color.a, 1.0f);
    ASSERT_EQ(glm::vec3(img->color), glm::vec3(1));
  }
}

TEST_F(HareketLogoTest, StillLogoNeverChanges) {
  auto& l = logo();
  frames(1);
  // Set after the first frame, so that the component's set-up cannot replace these values.
  l.hiz = 0.0f;
  img->color.a = 0.75f;
  frames(600);
  EXPECT_EQ(img->color.a, 0.75f);
  EXPECT_EQ(l.hiz, 0.0f);
}

TEST_F(HareketLogoTest, FirstRestAtFullLastsAtLeastTheShortestDelay) {
  auto& l = logo();
  frames(1);
  img->color.a = 0.9f;
  l.hiz = 1.0f;
  int tam = -1;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    if (tam < 0 && img->color.a == 1.0f) tam = i;
    if (tam >= 0 && img->color.a < 1.0f) {
      // Counts from the first full frame to the first fading one: 1.3 s is 78 frames, with one
      // frame of slack below and two above the 5 s limit.
      EXPECT_GE((i - tam) * kDt, 1.3f - kDt);
      EXPECT_LE((i - tam) * kDt, 5.0f + 2 * kDt);
      EXPECT_LT(l.hiz, 0.0f);
      EXPECT_GE(-l.hiz, velnor::LogoEfekt::minHiz);
      return;
    }
  }
  FAIL() << "the logo never faded again";
}

}  // namespace
