// A steady frame of the game scene in a real window allocates nothing of ours either: the
// renderer's per-frame lists, damage and text lookups keep their storage, and a text that
// changes (the clock, once a second) reuses what an old one gave back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameSceneRun.h"
#include "tests/alloc/CountingNew.h"

namespace {

TEST(WindowSteadyFrame, AllocatesNothingOfOurs) {
#ifdef VELNOR_SANITIZED
  GTEST_SKIP() << "a sanitizer's allocator replaces the counting one";
#else
  constexpr int kFrames = 600;
  std::vector<long> perFrame;
  std::vector<eng::gl::FrameDraws> draws;
  perFrame.reserve(kFrames);
  draws.reserve(kFrames);
  long before = 0;
  EXPECT_EQ(e2e::runGameScene("alloc", "Oyun", kFrames,
                              [&](int, const eng::gl::FrameDraws& d) {
                                const long now = counting_new::allocations.load();
                                perFrame.push_back(now - before);
                                draws.push_back(d);
                                before = now;
                              }),
            0);

  ASSERT_EQ(perFrame.size(), static_cast<size_t>(kFrames));
  // The first second builds and sets up the scene and fills the caches; the last frame writes
  // the benchmark's report. Every frame between, whether it draws in parts or whole (a piece
  // that lands rebuilds the layer), allocates nothing of ours.
  int parts = 0;
  for (int f = 60; f + 1 < kFrames; ++f) {
    EXPECT_EQ(perFrame[static_cast<size_t>(f)], 0) << "allocations of ours in frame " << f;
    if (draws[static_cast<size_t>(f)].regions > 0) ++parts;
  }
  EXPECT_GT(parts, 400) << "the steady frames are to be drawn in parts";
#endif
}

}  // namespace
