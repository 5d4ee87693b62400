/*
 * Draws integers from the queue scripted for the size of the range while it has values, otherwise
 * from the seeded generator.
 */
#include "engine/core/Random.h"

namespace eng {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  int count = maxExclusive - minInclusive;
  auto it = scripted_.find(count);
  if (it != scripted_.end() && !it->second.empty()) {
    int v = it->second.front();
    it->second.pop_front();
    // Scripted values are offsets: range(5, 8) has a count of 3, so a scripted 2 gives 7.
    return minInclusive + v;
  }
  std::uniform_int_distribution<int> d(0, count - 1);
  return minInclusive + d(gen_);
}

float Random::value() {
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return d(gen_);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

void Random::script(int count, const std::vector<int>& values) {
  auto& q = scripted_[count];
  q.insert(q.end(), values.begin(), values.end());
}

}  // namespace eng
