#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <random>  // std::mt19937 only: its raw numbers are the same on every library
#include <utility>
#include <vector>

namespace eng {

// The one uniform generator every random draw of the game goes through. Seedable, and
// scriptable: the next draws over a range of N values can be given in advance. Its whole
// state is the seed, the number of raw numbers taken since, and the scripted draws still to
// come, so that a recorded game can start again from exactly where it started.
class Random {
 public:
  struct State {
    uint32_t seed = 12345u;
    uint64_t drawn = 0;
    std::vector<std::pair<int, std::vector<int>>> scripted;  // by range, in range order
  };
  // The most raw numbers a state may claim: starting again draws them all (a few seconds for
  // this many, thousands of hours of play at the game's one or so a frame).
  static constexpr uint64_t kMaxDrawn = 1ull << 30;

  void seed(uint32_t s);
  // Uniform integer in [minInclusive, maxExclusive); maxExclusive <= minInclusive gives minInclusive.
  int range(int minInclusive, int maxExclusive);
  // Uniform float in [0, 1).
  float value();
  float range(float minInclusive, float maxInclusive);
  // The next draws over a range of `count` values return these offsets, in order.
  void script(int count, const std::vector<int>& values);
  void clearScript() { scripted_.clear(); }

  State state() const;
  void restore(const State& s);  // seeds and skips the raw numbers already taken

 private:
  uint32_t raw() { return static_cast<uint32_t>(gen_()); }
  uint32_t below(uint32_t count);  // uniform in [0, count), count > 0
  // The generator, counting what it hands out.
  struct Counted {
    using result_type = std::mt19937::result_type;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() {
      ++drawn;
      return gen();
    }
    std::mt19937 gen{12345u};
    uint64_t drawn = 0;
  };
  Counted gen_;
  uint32_t seed_ = 12345u;
  std::map<int, std::deque<int>> scripted_;
};

}  // namespace eng
