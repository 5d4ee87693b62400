// A steady frame of the game allocates nothing of ours: the benchmark's scripted game runs
// headless under a counting operator new, and the frames where a piece merely falls and the
// ghost pulses must not call it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/headless/Scenario.h"
#include "engine/core/Log.h"
#include "scenes/Scenes.h"
#include "tests/alloc/CountingNew.h"

namespace {

TEST(SteadyFrame, AllocatesNothingOfOurs) {
#ifdef VELNOR_SANITIZED
  GTEST_SKIP() << "a sanitizer's allocator replaces the counting one";
#else
  std::ifstream in(VELNOR_BENCH_DIR "/steady_game.txt");
  std::stringstream text;
  text << in.rdbuf();
  eng::Scenario sc;
  std::string error;
  ASSERT_TRUE(eng::parseScenario(text.str(), sc, error)) << error;
  velnor::registerScenes();
  eng::setLogEcho(false);
  std::vector<long> perFrame;
  perFrame.reserve(static_cast<size_t>(sc.frames));
  long before = 0;
  eng::HeadlessRunner runner;
  runner.afterFrame = [&](int) {
    const long now = counting_new::allocations.load();
    perFrame.push_back(now - before);
    before = now;
  };
  auto result = runner.run(sc);
  ASSERT_EQ(result.exitCode, 0);
  ASSERT_EQ(perFrame.size(), static_cast<size_t>(sc.frames));
  // Frame 0 loads the scene and frame 1 sets it up; frames with input turn or rotate the
  // piece (sounds, trace lines). Every other frame only lets the piece fall and the ghost pulse.
  std::vector<bool> input(perFrame.size(), false);
  for (const auto& ev : sc.events)
    if (ev.frame >= 0 && static_cast<size_t>(ev.frame) < input.size()) input[static_cast<size_t>(ev.frame)] = true;
  int steady = 0;
  for (size_t f = 2; f < perFrame.size(); ++f) {
    if (input[f]) continue;
    ++steady;
    EXPECT_EQ(perFrame[f], 0) << "allocations of ours in steady frame " << f;
  }
  EXPECT_GT(steady, 500);
#endif
}

}  // namespace
