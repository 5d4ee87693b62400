#include "core_fixture.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

using namespace coretest;
using eng::tween::Ease;

using TweenTest = EngineTest;

TEST_F(TweenTest, EasingCurves) {
  struct Case { Ease e; float t, v; };
  // OutQuad is 1 - (1 - t)², so 0.5 gives 0.75. Time past the end is clamped: 1.5 gives 1, where
  // the bare formula would fall back to 0.75.
  for (auto c : {Case{Ease::Default, 0.25f, 0.25f}, Case{Ease::Linear, 0.5f, 0.5f},
                 Case{Ease::InOutQuad, 0.25f, 0.125f}, Case{Ease::InOutQuad, 0.75f, 0.875f},
                 Case{Ease::OutQuad, 0.5f, 0.75f}, Case{Ease::OutQuad, 1.5f, 1.0f}})
    EXPECT_FLOAT_EQ(eng::tween::apply(c.e, c.t), c.v);
}

TEST_F(TweenTest, MovesReachTheirTargetsAndDieWithIt) {
  auto& board = eng::createObject("Board");
  board.transform().setPosition({0, 1, 0});
  auto& cam = eng::createObject("Camera", &board);
  cam.transform().setLocalPosition({0, 7, -10});
  eng::tween::moveLocalY(cam, 7.5f, 0.1f, Ease::InOutQuad);
  eng::tween::moveLocalX(cam, 2.0f, 0.2f);
  frames(3);  // 0.05 s of 0.1: half way through an in-out ease is half the distance
  EXPECT_NEAR(cam.transform().localPosition().y, 7.25f, 1e-3f);
  frames(10);
  EXPECT_FLOAT_EQ(cam.transform().localPosition().y, 7.5f);
  EXPECT_FLOAT_EQ(cam.transform().localPosition().x, 2.0f);
  EXPECT_EQ(eng::tween::running(), 0);

  // World Y under a moved parent; the piece's spawn drop 20 -> 15.
  auto& piece = eng::createObject("Piece", &board);
  // The board sits at y 1, so world 15 is local 14; a tween on local Y would end at world 16.
  piece.transform().setPosition({0, 20, 0});
  eng::tween::moveY(piece, 15.0f, 0.1f);
  frames(7);
  EXPECT_FLOAT_EQ(piece.transform().position().y, 15.0f);

  eng::tween::scale(piece, {2, 2, 2}, 1.0f);
  eng::tween::moveLocalX(piece, 5.0f, 1.0f);
  frames(2);
  eng::tween::setLocalX(piece, -1.0f);  // at once, and the running X tween is gone
  frames(2);
  EXPECT_FLOAT_EQ(piece.transform().localPosition().x, -1.0f);
  // The scale tween has most of its second left, so only the death of its target can end it.
  eng::destroy(piece);
  frames(1);
  EXPECT_EQ(eng::tween::running(), 0);
}

// What follows an animated object in lateUpdate sees the value the frame's tween wrote, not
// the last frame's.
TEST_F(TweenTest, LateUpdateSeesThisFramesTweens) {
  struct Follower : eng::ComponentOf<Follower> {
    eng::GameObject* leader = nullptr;
    float seen = -1.0f;
    void lateUpdate() override { seen = leader->transform().localScale().x; }
    bool hasLateUpdate() const override { return true; }
  };
  auto& leader = eng::createObject("Leader");
  auto& f = eng::createObject("Follower").addComponent<Follower>();
  f.leader = &leader;
  eng::tween::scale(leader, glm::vec3(0.0f), 0.1f, Ease::Linear);
  for (int i = 0; i < 4; ++i) {
    frames(1);
    EXPECT_FLOAT_EQ(f.seen, leader.transform().localScale().x) << "frame " << i;
  }
  EXPECT_LT(f.seen, 1.0f);
}
