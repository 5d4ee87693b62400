#pragma once
// Two pictures of one frame drawn by the two render paths, compared: pixel by pixel, and as
// the mean colour of each square tile (what they share when they differ only in how edges
// cover pixels, as with multisampling, while anything missing, moved or left over moves
// whole tiles).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/gl/Gl.h"

namespace e2e {

// The frame just drawn, as the window holds it: r g b, rows bottom-up.
inline std::vector<uint8_t> framePixels(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  std::vector<uint8_t> rgb(px.size() / 4 * 3);
  for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) rgb[j] = px[i], rgb[j + 1] = px[i + 1], rgb[j + 2] = px[i + 2];
  return rgb;
}

// How many pixels differ by more than `level` in a channel, and the largest difference.
struct PixelDiff {
  long over = 0;
  int worst = 0;
};
inline PixelDiff comparePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int level) {
  if (a.size() != b.size()) return {static_cast<long>(std::max(a.size(), b.size()) / 3), 255};
  PixelDiff d;
  for (size_t i = 0; i < a.size(); i += 3) {
    int m = 0;
    for (size_t c = 0; c < 3; ++c) m = std::max(m, std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])));
    d.worst = std::max(d.worst, m);
    d.over += m > level;
  }
  return d;
}

struct TileMeans {
  int tile = 0, cols = 0, rows = 0;
  std::vector<uint32_t> sums;  // per tile, r g b, rows bottom-up
};

// Of `channels`-byte pixels, rows bottom-up; alpha (a fourth channel) is left out.
inline TileMeans tileMeans(const uint8_t* px, int w, int h, int channels, int tile) {
  TileMeans t{tile, w / tile, h / tile, {}};
  t.sums.assign(static_cast<size_t>(t.cols) * static_cast<size_t>(t.rows) * 3, 0u);
  for (int y = 0; y < t.rows * tile; ++y)
    for (int x = 0; x < t.cols * tile; ++x) {
      const uint8_t* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * static_cast<size_t>(channels);
      uint32_t* s = &t.sums[(static_cast<size_t>(y / tile) * static_cast<size_t>(t.cols) + static_cast<size_t>(x / tile)) * 3];
      for (int c = 0; c < 3; ++c) s[c] += p[c];
    }
  return t;
}

// The largest difference of a tile's mean colour in a channel, in levels (255 for pictures
// of different sizes), and the tile's place ("x,y" in tiles from the bottom-left).
struct TileDiff {
  double worst = 0.0;
  std::string where;
};
inline TileDiff worstTile(const TileMeans& a, const TileMeans& b) {
  if (a.tile != b.tile || a.cols != b.cols || a.rows != b.rows || a.sums.empty()) return {255.0, "size"};
  TileDiff d;
  const double n = static_cast<double>(a.tile) * a.tile;
  for (size_t i = 0; i < a.sums.size(); ++i) {
    const double m = std::fabs(static_cast<double>(a.sums[i]) - static_cast<double>(b.sums[i])) / n;
    if (m > d.worst) {
      d.worst = m;
      const size_t t = i / 3;
      d.where = std::to_string(t % static_cast<size_t>(a.cols)) + "," + std::to_string(t / static_cast<size_t>(a.cols));
    }
  }
  return d;
}

}  // namespace e2e
