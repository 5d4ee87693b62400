#include "engine/core/Random.h"

#include <cstdint>

namespace eng {

void Random::seed(uint32_t s) {
  seed_ = s;
  gen_.gen.seed(s);
  gen_.drawn = 0;
}

uint32_t Random::below(uint32_t count) {
  // Lemire's multiply-and-reject: the high half of a 64-bit product, with the few low
  // values that would favour some results drawn again. The standard distributions are not
  // used: each C++ library maps the same raw numbers to values of its own (this is the
  // mapping the desktop's has used).
  uint64_t m = uint64_t{raw()} * count;
  auto low = static_cast<uint32_t>(m);
  if (low < count) {
    const uint32_t threshold = (0u - count) % count;
    while (low < threshold) {
      m = uint64_t{raw()} * count;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto count = static_cast<uint32_t>(int64_t{maxExclusive} - minInclusive);
  if (count <= static_cast<uint32_t>(INT32_MAX)) {
    auto it = scripted_.find(static_cast<int>(count));
    if (it != scripted_.end() && !it->second.empty()) {
      int v = it->second.front();
      it->second.pop_front();
      return minInclusive + v;
    }
  }
  return static_cast<int>(int64_t{minInclusive} + below(count));
}

// One raw number over 2^32, rounded to the nearest float; the few that round up to 1 give
// the float just below it. These are the values the desktop build has always drawn, so its
// stored replays play back unchanged.
float Random::value() {
  const float v = static_cast<float>(raw()) * 0x1p-32f;
  return v < 1.0f ? v : 0x1.fffffep-1f;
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
