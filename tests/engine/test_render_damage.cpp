// Joining a frame's damaged rectangles: the quick join gives the same rectangles, in the same
// order, as trying every pair afresh after each join (the frames drawn in parts depend on both).
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/sdl/gl/Damage.h"

namespace {

using eng::gl::PixelRect;

// The plain rule: the first pair in order worth joining, joined, until none is.
void joinEveryPairAfresh(std::vector<PixelRect>& rects, long passWorth) {
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if ((rects[i] | rects[j]).area() <= rects[i].area() + rects[j].area() + passWorth) {
          rects[i] = rects[i] | rects[j];
          rects.erase(rects.begin() + static_cast<long>(j));
          joined = true;
          break;
        }
  }
}

bool same(const std::vector<PixelRect>& a, const std::vector<PixelRect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].x0 != b[k].x0 || a[k].y0 != b[k].y0 || a[k].x1 != b[k].x1 || a[k].y1 != b[k].y1) return false;
  return true;
}

TEST(MergeRects, JoinsAsTryingEveryPairAfreshDoes) {
  std::mt19937 rng(5);
  // Sparse star-sized squares, crowded ones that chain into each other, a few large, empties.
  struct Mix {
    int count, screen, most;
    long passWorth;
  };
  const Mix mixes[] = {{160, 540, 8, 64 * 64}, {60, 200, 30, 48 * 48}, {30, 540, 300, 0}, {200, 960, 12, 96 * 96}};
  int joinedSome = 0;
  for (const Mix& m : mixes)
    for (int round = 0; round < 40; ++round) {
      std::vector<PixelRect> rects;
      std::uniform_int_distribution<int> at(0, m.screen), size(0, m.most);
      for (int k = 0; k < m.count; ++k) {
        const int x = at(rng), y = at(rng);
        rects.push_back({x, y, x + size(rng), y + size(rng)});
      }
      std::vector<PixelRect> quick = rects, plain = rects;
      eng::gl::mergeRects(quick, m.passWorth);
      joinEveryPairAfresh(plain, m.passWorth);
      ASSERT_TRUE(same(quick, plain)) << "mix of " << m.count << ", round " << round;
      joinedSome += plain.size() + 5 < rects.size();
    }
  EXPECT_GT(joinedSome, 100);  // the cases join many rectangles, not a few
}

}  // namespace
