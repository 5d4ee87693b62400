#include "engine/core/Random.h"

namespace eng {

void Random::seed(uint32_t s) {
  seed_ = s;
  gen_.gen.seed(s);
  gen_.drawn = 0;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  int count = maxExclusive - minInclusive;
  auto it = scripted_.find(count);
  if (it != scripted_.end() && !it->second.empty()) {
    int v = it->second.front();
    it->second.pop_front();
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

Random::State Random::state() const {
  State s;
  s.seed = seed_;
  s.drawn = gen_.drawn;
  for (auto& [n, q] : scripted_)
    if (!q.empty()) s.scripted.push_back({n, std::vector<int>(q.begin(), q.end())});
  return s;
}

void Random::restore(const State& s) {
  seed(s.seed);
  gen_.gen.discard(s.drawn);
  gen_.drawn = s.drawn;
  scripted_.clear();
  for (auto& [n, vals] : s.scripted) script(n, vals);
}

}  // namespace eng
