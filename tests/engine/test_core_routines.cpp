/*
 * Checks when routines, delayed calls, messages and scene loads take effect, counted in frames.
 * Test components note the frame number or a journal entry at each step, and the tests drive
 * frames by hand and compare the lists. Work started between frames belongs to the frame just run,
 * waits count game time from there, and everything pending ends with its object or scene.
 */
#include "core_fixture.h"
#include "engine/core/GameObject.h"

using namespace coretest;

namespace {

// Records in which frame each step of its routine ran.
struct Stepper : eng::ComponentOf<Stepper> {
  std::vector<int> steps;
  // Leaves count + 1 entries: one before each wait and one after the last.
  eng::Routine waitEach(double seconds, int count) {
    for (int i = 0; i < count; ++i) {
      steps.push_back(eng::engine().frameCount());
      co_await eng::waitSeconds(seconds);
    }
    steps.push_back(eng::engine().frameCount());
  }
  // Leaves exactly count entries, since nothing is noted after the last await.
  eng::Routine everyFrame(int count) {
    for (int i = 0; i < count; ++i) {
      steps.push_back(eng::engine().frameCount());
      co_await eng::nextFrame();
    }
  }
  // Counts into a variable outside the component, which can be read after it is destroyed.
  static eng::Routine countEachFrame(int count, int* counter) {
    for (int i = 0; i < count; ++i) {
      ++*counter;
      co_await eng::nextFrame();
    }
  }
  bool flag = false;
  eng::Routine untilFlag() {
    // The predicate reads a member through `this`, so it relies on the routine ending with its
    // component.
    co_await eng::waitUntil([this] { return flag; });
    steps.push_back(eng::engine().frameCount());
  }
  int startAt = -1;
  void update() override {
    if (eng::engine().frameCount() == startAt) startRoutine(everyFrame(3));
  }
};

}  // namespace

using RoutineTest = EngineTest;

TEST_F(RoutineTest, FirstStepRunsInTheStartingFrameThenOnePerFrame) {
  auto& s = eng::createObject("S").addComponent<Stepper>();
  s.startAt = 2;
  frames(8);
  EXPECT_EQ(s.steps, (std::vector<int>{2, 3, 4}));
}

TEST_F(RoutineTest, WaitsCountGameTimeFromTheFrameOfTheWait) {
  struct Case { double wait; float dt; std::vector<int> expected; };
  // The second wait counts from the frame that resumed the routine: in the first case 5 + 4.5
  // rounds up to 10, while counting from the exact due time of 4.5 would give 9.
  for (auto c : {Case{0.075, 1.0f / 60, {0, 5, 10}},   // 4.5 frames round up to 5
                 Case{0.1, 1.0f / 60, {0, 6, 12}},     // an exact multiple lands on its frame
                 Case{0.175, 0.1f, {0, 2, 4}}}) {
    // Each case needs frame numbers from 0, and the trace is attached again after the reset.
    eng::resetProcessState();
    eng::engine().trace = &rec;
    auto& s = eng::createObject("S").addComponent<Stepper>();
    frames(1, c.dt);  // frame 0
    // started between frames: it belongs to frame 0
    s.startRoutine(s.waitEach(c.wait, 2));
    frames(20, c.dt);
    EXPECT_EQ(s.steps, c.expected) << c.wait;
  }
}

TEST_F(RoutineTest, TimeScaleSlowsWaits) {
  auto& s = eng::createObject("S").addComponent<Stepper>();
  eng::engine().timeScale = 0.5f;
  s.startRoutine(s.waitEach(0.1, 1));
  frames(13);  // frames 0..12: 12 frames * 1/120 s of game time = 0.1 s at frame 12
  EXPECT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[1], 12);
}

TEST_F(RoutineTest, RoutinesEndSilentlyWithTheirObject) {
  auto& a = eng::createObject("A");
  auto& s = a.addComponent<Stepper>();
  auto& b = eng::createObject("B");
  auto& t = b.addComponent<Stepper>();
  int tSteps = 0;  // t is freed with b, so its steps are counted outside it
  s.startRoutine(s.everyFrame(100));
  s.startRoutine(s.waitEach(0.05, 100));  // several on one component
  t.startRoutine(Stepper::countEachFrame(100, &tSteps));
  frames(3);
  size_t sBefore = s.steps.size();
  const int tBefore = tSteps;
  // Proves the routine was running; otherwise the equality below would also hold for one that
  // never stepped.
  EXPECT_GE(tBefore, 3);
  a.setActive(false);  // deactivation ends them for good
  eng::destroy(b);
  frames(3);
  // Waking the object again shows that its routines were ended, not merely paused.
  a.setActive(true);
  frames(3);
  EXPECT_EQ(s.steps.size(), sBefore);
  EXPECT_EQ(tSteps, tBefore);
  EXPECT_TRUE(rec.logs().empty());
}

TEST_F(RoutineTest, WaitUntilIsCheckedEachLaterFrame) {
  auto& s = eng::createObject("S").addComponent<Stepper>();
  s.startRoutine(s.untilFlag());
  frames(4);
  EXPECT_TRUE(s.steps.empty());
  // Frames 0 to 3 have run, so the flag is first seen true in frame 4.
  s.flag = true;
  frames(1);
  EXPECT_EQ(s.steps, std::vector<int>{4});
}

TEST_F(RoutineTest, DelayedCallsByNameAndTheirDeath) {
  std::vector<std::string> journal;
  auto& a = eng::createObject("A");
  auto& p = a.addComponent<Probe>();
  p.journal = &journal;
  p.tag = "a";
  frames(1);  // frame 0, at game time 0
  journal.clear();
  p.invoke("Ping", 0.3f);
  // Probe refuses this name, so the call ends in one log line that names it, and the journal stays
  // empty.
  p.invoke("Nope", 0.0f);
  frames(17);  // frames 1..17: 0.283 s
  EXPECT_TRUE(journal.empty());
  frames(1);  // frame 18: 0.3 s
  EXPECT_EQ(journal, std::vector<std::string>{"a:ping"});
  ASSERT_EQ(rec.logs().size(), 1u);
  EXPECT_NE(rec.logs()[0].find("Nope"), std::string::npos);

  // Due after six frames, well within the twenty run below, so only the destruction can keep it
  // silent.
  p.invoke("Ping", 0.1f);
  eng::destroy(a);
  frames(20);
  EXPECT_EQ(journal.size(), 1u);
}

TEST_F(RoutineTest, MessagesReachEveryReceiverOrLogAnError) {
  std::vector<std::string> journal;
  auto& a = eng::createObject("Board");
  for (const char* tag : {"x", "y"}) {
    auto& p = a.addComponent<Probe>();
    p.journal = &journal;
    p.tag = tag;
  }
  journal.clear();
  // The result is the number of components that took the message, and they are reached in the
  // order they were added.
  EXPECT_EQ(a.sendMessage("Ping"), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"x:ping", "y:ping"}));
  EXPECT_EQ(a.sendMessage("HareketBitti"), 0);
  ASSERT_EQ(rec.logs().size(), 1u);
  EXPECT_NE(rec.logs()[0].find("HareketBitti"), std::string::npos);
}

TEST_F(RoutineTest, SceneBuildRunsAllCreationHooksBeforeSetUpsAndLoadingClearsTheOldScene) {
  // Static so that the captureless scene builder can reach it; it therefore has to be emptied at
  // the start of the test.
  static std::vector<std::string> journal;
  journal.clear();
  auto& e = eng::engine();
  e.registerScene("Two", [] {
    for (const char* tag : {"a", "b"}) {
      auto& p = eng::createObject(tag).addComponent<Probe>();
      p.journal = &journal;  // set by the builder after adding: creation hooks must see it
      p.tag = tag;
    }
  });
  e.registerScene("Other", [] { eng::createObject("Lonely"); });
  e.loadScene("Two");
  // Called outside a frame, loadScene has built the scene by the time it returns, but start waits
  // for the first frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "b:awake"}));
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "b:awake", "a:start", "b:start"}));
  auto* a = eng::find("a")->getComponent<Probe>();
  // Due in 30 frames, so it is still pending when the scene is replaced and would show up within
  // the 60 frames below.
  a->invoke("Ping", 0.5f);
  struct Forever : eng::ComponentOf<Forever> {
    static eng::Routine loop(std::vector<std::string>* j) {
      for (;;) {
        j->push_back("tick");
        co_await eng::nextFrame();
      }
    }
  };
  auto& f = eng::find("b")->addComponent<Forever>();
  f.startRoutine(Forever::loop(&journal));
  struct Loader : eng::ComponentOf<Loader> {
    void update() override { eng::loadScene("Other"); }
  };
  eng::createObject("L").addComponent<Loader>();
  frames(1);  // the load happens at the end of this frame
  EXPECT_EQ(e.sceneName(), "Other");
  // Taken after the loading frame, because the old scene's routine may still tick during it.
  size_t n = journal.size();
  frames(60);
  EXPECT_EQ(journal.size(), n);  // no tick, no ping from the old scene
  ASSERT_NE(eng::find("Lonely"), nullptr);
  int scenes = 0;
  for (auto& ev : rec.events) scenes += ev["kind"] == "scene";
  // One event for each load; a loader that survived the change would add more.
  EXPECT_EQ(scenes, 2);
}

TEST_F(RoutineTest, AppPauseReachesActiveComponentsInTheNextFrame) {
  std::vector<std::string> journal;
  auto& p = eng::createObject("A").addComponent<Probe>();
  p.journal = &journal;
  p.tag = "a";
  frames(1);
  journal.clear();
  // Only notes the change; components hear of it when the next frame runs.
  eng::engine().appPause(true);
  EXPECT_TRUE(journal.empty());
  frames(1);
  eng::engine().appPause(false);
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:pause", "a:resume"}));
}
