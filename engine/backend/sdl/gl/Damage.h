#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::gl {

// A rectangle of whole pixels, x0 <= x < x1 and y0 <= y < y1, origin bottom-left as GL's.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  bool intersects(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  PixelRect operator&(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  PixelRect operator|(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // The pixels a float rectangle touches, `margin` more on each side, within w x h.
  static PixelRect around(float fx0, float fy0, float fx1, float fy1, int margin, int w, int h) {
    return {std::clamp(static_cast<int>(std::floor(fx0)) - margin, 0, w), std::clamp(static_cast<int>(std::floor(fy0)) - margin, 0, h),
            std::clamp(static_cast<int>(std::ceil(fx1)) + margin, 0, w), std::clamp(static_cast<int>(std::ceil(fy1)) + margin, 0, h)};
  }
};

// Joins rectangles that overlap or lie so close that one pass over their union costs less
// than two passes (each pass pays every draw's set-up again); drops empty ones.
// `passWorth`: the pixels that one more pass costs about as much as.
inline void mergeRects(std::vector<PixelRect>& rects, long passWorth = 48 * 48) {
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
  // The first pair in order that is worth joining is joined, again and again until none is.
  // A row's pairs once found apart are not tried again until one of them grows: a frame
  // drawn in parts brings a hundred or more (its stars), and trying every pair after each
  // join cost more than the rest of its planning. `grown`: when each rectangle last grew;
  // `tried`: when its row was last tried whole; `changed`: the rectangles that have grown,
  // in order. Kept from call to call, so a steady frame takes nothing from the heap.
  thread_local std::vector<unsigned> grown, tried;
  thread_local std::vector<size_t> changed;
  grown.assign(rects.size(), 1u);
  tried.assign(rects.size(), 0u);
  changed.clear();
  unsigned now = 1;
  auto worth = [&](size_t i, size_t j) {
    return (rects[i] | rects[j]).area() <= rects[i].area() + rects[j].area() + passWorth;
  };
  auto join = [&](size_t i, size_t j) {
    rects[i] = rects[i] | rects[j];
    rects.erase(rects.begin() + static_cast<long>(j));
    grown.erase(grown.begin() + static_cast<long>(j));
    tried.erase(tried.begin() + static_cast<long>(j));
    grown[i] = ++now;
    changed.erase(std::remove(changed.begin(), changed.end(), j), changed.end());
    for (size_t& c : changed)
      if (c > j) --c;
    if (!std::binary_search(changed.begin(), changed.end(), i)) changed.insert(std::lower_bound(changed.begin(), changed.end(), i), i);
  };
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i) {
      if (tried[i] >= grown[i]) {
        // Only the pairs with a rectangle grown since: the others are still apart.
        for (size_t k = 0; k < changed.size(); ++k) {
          const size_t j = changed[k];
          if (j > i && grown[j] > tried[i] && worth(i, j)) {
            join(i, j);
            joined = true;
            break;
          }
        }
      } else {
        for (size_t j = i + 1; j < rects.size(); ++j)
          if (worth(i, j)) {
            join(i, j);
            joined = true;
            break;
          }
      }
      if (!joined) tried[i] = now;
    }
  }
}

// Joins rectangles that overlap until none does (drops empty ones): each pixel then lies in
// one rectangle at most.
inline void joinOverlapping(std::vector<PixelRect>& rects) {
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        if (rects[i].intersects(rects[j])) {
          rects[i] = rects[i] | rects[j];
          rects.erase(rects.begin() + static_cast<long>(j));
          joined = true;
          break;
        }
  }
}

}  // namespace eng::gl
