/*
 * Turns a line of text into distance queries. The constructor builds a distance field for each
 * character that has an outline and places it along a moving pen; distance() samples those fields
 * and keeps the smallest result. ok_ is set last, so an unreadable font or one without a box for
 * 'H' leaves the object without glyphs, answering 1e6 everywhere.
 */
#include "lib/TextSdf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace velnor::tools {

namespace {
constexpr int kPadding = 24;  // pixels of field around each glyph
constexpr unsigned char kOnEdge = 128;
// With this scale the field falls from 128 on the outline to 0 at 24 pixels outside, so the
// padding covers the whole outer range.
constexpr float kScale = 128.0f / kPadding;  // field steps per pixel
}  // namespace

TextSdf::TextSdf(const std::string& fontPath, const std::string& text, float capHeight,
                 float letterSpacing) {
  std::ifstream in(fontPath, std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
  stbtt_fontinfo font;
  if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
    return;
  int x0, y0, x1, y1;
  if (!stbtt_GetCodepointBox(&font, 'H', &x0, &y0, &x1, &y1)) return;
  const float scale = capHeight / static_cast<float>(y1 - y0);
  cap_ = capHeight;
  float pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int cp = static_cast<unsigned char>(text[i]);
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&font, cp, &adv, &lsb);
    Glyph g{};
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* f =
        stbtt_GetCodepointSDF(&font, scale, cp, kPadding, kOnEdge, kScale, &w, &h, &xo, &yo);
    // A character without an outline, such as a space, has no field but still moves the pen below.
    if (f) {
      // The field is placed at whole pixels; the fraction of the pen is dropped,
      // which at logo sizes is invisible.
      g.x0 = static_cast<int>(std::lround(pen)) + xo;
      g.y0 = yo;
      g.w = w;
      g.h = h;
      g.field.assign(f, f + static_cast<size_t>(w) * h);
      stbtt_FreeSDF(f, nullptr);
      glyphs_.push_back(std::move(g));
    }
    pen += adv * scale + letterSpacing;
    if (i + 1 < text.size())
      pen += scale * stbtt_GetCodepointKernAdvance(&font, cp, static_cast<unsigned char>(text[i + 1]));
  }
  width_ = pen - letterSpacing;
  ok_ = true;
}

float TextSdf::distance(Vec2 p) const {
  float best = 1e6f;
  for (const Glyph& g : glyphs_) {
    const float fx = p.x - g.x0 - 0.5f, fy = p.y - g.y0 - 0.5f;
    if (fx < 0 || fy < 0 || fx > g.w - 1 || fy > g.h - 1) continue;
    // The last cell starts at w - 2, so ix + 1 stays inside the field even when fx is exactly w -
    // 1.
    const int ix = std::min(static_cast<int>(fx), g.w - 2), iy = std::min(static_cast<int>(fy), g.h - 2);
    const float tx = fx - ix, ty = fy - iy;
    auto at = [&](int x, int y) { return static_cast<float>(g.field[static_cast<size_t>(y) * g.w + x]); };
    const float v = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                    (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
    // Larger values lie further inside: v = 160 gives (128 - 160) / 5.33 = -6 pixels.
    best = std::min(best, (kOnEdge - v) / kScale);
  }
  return best;
}

}  // namespace velnor::tools
