#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "core_fixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

using namespace coretest;

namespace {
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}
}  // namespace

using ObjectsTest = EngineTest;

TEST_F(ObjectsTest, ActivationFollowsTheHierarchyAndFindSeesOnlyActiveObjects) {
  auto& root = eng::createObject("Root");
  auto& child = eng::createObject("Child", &root);
  auto& grand = eng::createObject("Grand", &child);
  EXPECT_EQ(grand.path(), "Root/Child/Grand");
  EXPECT_EQ(&root.child(0), &child);
  EXPECT_EQ(eng::find("Grand"), &grand);
  child.setActive(false);
  EXPECT_TRUE(grand.activeSelf());
  EXPECT_FALSE(grand.activeInHierarchy());
  EXPECT_EQ(eng::find("Grand"), nullptr);
  EXPECT_EQ(root.findChild("Child"), &child);  // direct lookup ignores activation
}

TEST_F(ObjectsTest, CloneCopiesTheTreeWithComponentsAndRunsCreationHooks) {
  std::vector<std::string> journal;
  auto& tpl = eng::createObject("Piece");
  tpl.transform().setPosition({1, 2, 3});
  for (int i = 0; i < 3; ++i) {
    auto& box = eng::createObject("Box" + std::to_string(i), &tpl);
    box.addComponent<eng::MeshRenderer>().material.color = {1, 0, 0, 1};
  }
  auto& probe = tpl.addComponent<Probe>();
  probe.journal = &journal;
  probe.tag = "p";
  journal.clear();

  auto& clone = eng::instantiate(tpl);
  EXPECT_EQ(clone.name, "Piece");
  EXPECT_EQ(clone.childCount(), 3);
  EXPECT_TRUE(near(clone.transform().position(), {1, 2, 3}));
  EXPECT_EQ(journal, std::vector<std::string>{"p:awake"});
  // Own material instances: changing the clone leaves the template alone.
  clone.child(1).getComponent<eng::MeshRenderer>()->material.color = {0, 1, 0, 1};
  EXPECT_EQ(tpl.child(1).getComponent<eng::MeshRenderer>()->material.color, glm::vec4(1, 0, 0, 1));
  EXPECT_NE(clone.getComponent<Probe>(), &probe);
}

TEST_F(ObjectsTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenGoNull) {
  struct Killer : eng::ComponentOf<Killer> {
    eng::GameObject* victim = nullptr;
    bool sawAlive = false;
    void update() override {
      if (!victim) return;
      eng::destroy(*victim);
      sawAlive = eng::Ref<eng::GameObject>(victim).get() != nullptr;  // still there this frame
      victim = nullptr;
    }
  };
  auto& v = eng::createObject("Victim");
  auto& probe = v.addComponent<Probe>();
  eng::Ref<Probe> ref(&probe);
  auto& k = eng::createObject("Killer").addComponent<Killer>();
  k.victim = &v;
  frames(1);
  EXPECT_TRUE(k.sawAlive);
  EXPECT_FALSE(ref);
  EXPECT_EQ(eng::find("Victim"), nullptr);
}

TEST_F(ObjectsTest, DelayedDestroyWaitsGameTime) {
  auto& v = eng::createObject("Box");
  eng::Ref<eng::GameObject> ref(&v);
  eng::destroy(v, 2.0f);
  frames(119);  // 1.98 s after frame 0
  EXPECT_TRUE(ref);
  frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(ObjectsTest, EulerAnglesApplyZThenXThenY) {
  // The board's layout rotation for column c: (270, -24c, 0). Local -y (a box's outer face)
  // must point out of the ring towards column c's place, local z up.
  for (int c : {0, 1, 3, 14}) {
    glm::quat q = eng::quatFromEuler({270.0f, -24.0f * c, 0.0f});
    float a = glm::radians(-24.0f * c);
    EXPECT_TRUE(near(q * glm::vec3(0, -1, 0), {std::sin(a), 0, std::cos(a)})) << c;
    EXPECT_TRUE(near(q * glm::vec3(0, 0, 1), {0, 1, 0})) << c;
  }
  // z first, then x, then y: the x turn takes +z to -y, which the y turn leaves alone;
  // the z turn takes +x to +y, which neither x = 0 nor the y turn move.
  EXPECT_TRUE(near(eng::quatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}));
  EXPECT_TRUE(near(eng::quatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0}));
  // Read back in [0, 360).
  struct Case { glm::vec3 in, out; };
  for (auto [in, out] : {Case{{0, 372, 0}, {0, 12, 0}}, Case{{10, -30, 20}, {10, 330, 20}},
                         Case{{-20, 45, 0}, {340, 45, 0}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
    EXPECT_TRUE(near(eng::eulerFromQuat(eng::quatFromEuler(in)), out, 1e-3f)) << in.x << "," << in.y << "," << in.z;
  }
}

TEST_F(ObjectsTest, WorldAndLocalPosesThroughATurnedParent) {
  auto& board = eng::createObject("Board");
  board.transform().setEulerAngles({0, 90, 0});
  auto& box = eng::createObject("Box", &board);
  box.transform().setLocalPosition({0, 5, 1});
  EXPECT_TRUE(near(box.transform().position(), {1, 5, 0}));
  box.transform().setPosition({0, 4, 2});
  EXPECT_TRUE(near(box.transform().localPosition(), {-2, 4, 0}));
  // Detaching keeps the world pose (a cleared box stays where it is while the board turns).
  box.transform().setParent(nullptr);
  board.transform().setEulerAngles({0, 180, 0});
  EXPECT_TRUE(near(box.transform().position(), {0, 4, 2}));
  box.transform().setParent(&board.transform());
  EXPECT_TRUE(near(box.transform().position(), {0, 4, 2}));
  EXPECT_EQ(board.childCount(), 1);
}
