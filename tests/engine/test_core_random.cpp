#include <climits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

// The exact draws for seed 11. They must come out the same from every C++ library (the
// browser's and a phone's are not the desktop's): a replay made on one plays back on another.
TEST(RandomDraws, AFixedSeedGivesTheSameValuesOnEveryLibrary) {
  eng::Random r;
  r.seed(11);
  struct Case {
    int lo, hi;
    std::vector<int> want;
  };
  for (const Case& c : {
           Case{0, 7, {1, 0, 0, 4, 3, 1, 5, 6, 2, 0, 3, 1}},
           Case{-5, 23, {-5, 20, 8, 18, 21, -3}},
       }) {
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(r.range(c.lo, c.hi), c.want[i]) << c.lo << ".." << c.hi << " #" << i;
  }
  for (float want : {0x1.b39b6ap-1f, 0x1.c787d4p-1f, 0x1.75bde8p-1f, 0x1.6d7234p-1f}) EXPECT_EQ(r.value(), want);
  // The whole span of int, and a count whose draws are rejected a quarter of the time.
  for (int want : {-1680465781, 76873600, 1691805513}) EXPECT_EQ(r.range(INT_MIN, INT_MAX), want);
  for (int want : {1264957069, 1380543547, 946502102, 265890607, 1186757790, 1562408694})
    EXPECT_EQ(r.range(0, 0x60000000), want);
  // 31 draws, three of them taken twice.
  EXPECT_EQ(r.state().drawn, 34u);
}

// A restored state goes on exactly where the first left off, rejected draws included.
TEST(RandomDraws, ARestoredStateContinuesTheSameDraws) {
  eng::Random a;
  a.seed(99);
  for (int i = 0; i < 50; ++i) a.range(0, 0x60000000);
  ASSERT_GT(a.state().drawn, 50u);
  eng::Random b;
  b.restore(a.state());
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(a.range(0, 0x60000000), b.range(0, 0x60000000)) << i;
    ASSERT_EQ(a.value(), b.value()) << i;
  }
}

#if defined(__GLIBCXX__)
// The desktop build drew through libstdc++'s distributions until now: the same values keep
// the games it stored playing back.
TEST(RandomDraws, TheDesktopLibrarysValuesAreKept) {
  eng::Random ours;
  ours.seed(2024);
  std::mt19937 theirs(2024);
  for (int count : {1, 2, 7, 28, 40, 1000, 0x60000000, INT_MAX}) {
    std::uniform_int_distribution<int> d(0, count - 1);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.range(0, count), d(theirs)) << count << " #" << i;
  }
  std::uniform_real_distribution<float> f(0.0f, 1.0f);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(ours.value(), f(theirs)) << i;
}
#endif

}  // namespace
