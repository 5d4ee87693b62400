// A line of text as a signed distance field, from a TrueType font through
// stb_truetype, so the logo can have outlines and shadows of any width.
#pragma once

#include <string>
#include <vector>

#include "lib/Canvas.h"

namespace velnor::tools {

class TextSdf {
 public:
  // Lays out `text` (ASCII) with its cap height `capHeight` pixels tall.
  // ok() is false when the font cannot be read.
  TextSdf(const std::string& fontPath, const std::string& text, float capHeight,
          float letterSpacing = 0.0f);

  bool ok() const { return ok_; }
  float width() const { return width_; }    // pixels, from the pen start
  float capHeight() const { return cap_; }  // pixels

  // Signed distance in pixels (negative inside) at point p, with the pen
  // starting at x = 0 on the baseline y = 0. Far points answer a large value.
  float distance(Vec2 p) const;

 private:
  struct Glyph {
    int x0, y0, w, h;  // bitmap placement relative to the pen origin
    std::vector<unsigned char> field;
  };
  bool ok_ = false;
  float width_ = 0, cap_ = 0;
  std::vector<Glyph> glyphs_;
};

}  // namespace velnor::tools
