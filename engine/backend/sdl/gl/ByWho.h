#pragma once
#include <algorithm>
#include <functional>
#include <vector>

namespace eng::gl {

// Lists of looks (anything with a `who`: the component it stands for), kept sorted by who so
// that one frame's can be matched with the last frame's.
template <class L>
void sortByWho(std::vector<L>& looks) {
  std::sort(looks.begin(), looks.end(), [](const L& a, const L& b) { return std::less<const void*>()(a.who, b.who); });
}

// Walks two lists of looks sorted by `who` (this frame's and the last): `changed` gets each
// look that is new or gone, and both of a pair that `same` says differ.
template <class L, class Same, class Changed>
void diffByWho(const std::vector<L>& now, const std::vector<L>& last, Same same, Changed changed) {
  auto before = [](const L& a, const L& b) { return std::less<const void*>()(a.who, b.who); };
  size_t i = 0, j = 0;
  while (i < now.size() || j < last.size()) {
    if (j == last.size() || (i < now.size() && before(now[i], last[j]))) {
      changed(now[i++]);
    } else if (i == now.size() || before(last[j], now[i])) {
      changed(last[j++]);
    } else {
      if (!same(now[i], last[j])) {
        changed(now[i]);
        changed(last[j]);
      }
      ++i, ++j;
    }
  }
}

}  // namespace eng::gl
