#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace eng {

// The one uniform generator every random draw of the game goes through. Seedable, and
// scriptable: the next draws over a range of N values can be given in advance.
class Random {
 public:
  void seed(uint32_t s) { gen_.seed(s); }
  // Uniform integer in [minInclusive, maxExclusive); maxExclusive <= minInclusive gives minInclusive.
  int range(int minInclusive, int maxExclusive);
  // Uniform float in [0, 1).
  float value();
  float range(float minInclusive, float maxInclusive);
  // The next draws over a range of `count` values return these offsets, in order.
  void script(int count, const std::vector<int>& values);
  void clearScript() { scripted_.clear(); }

 private:
  std::mt19937 gen_{12345u};
  std::map<int, std::deque<int>> scripted_;
};

}  // namespace eng
