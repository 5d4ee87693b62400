#pragma once
// A decoded screenshot and the pixel measures the end-to-end checks use.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace e2e {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float value() const { return std::max({r, g, b}); }
  float saturation() const {
    float mx = value(), mn = std::min({r, g, b});
    return mx > 0 ? (mx - mn) / mx : 0.0f;
  }
};

class PngImage {
 public:
  bool load(const std::string& path) {
    int n = 0;
    unsigned char* d = stbi_load(path.c_str(), &w_, &h_, &n, 3);
    if (!d) return false;
    px_.assign(d, d + static_cast<size_t>(w_) * static_cast<size_t>(h_) * 3);
    stbi_image_free(d);
    return true;
  }
  int width() const { return w_; }
  int height() const { return h_; }
  // (x, y) with the origin bottom-left, y up, like the engine's screen pixels.
  Rgb at(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    size_t i = (static_cast<size_t>(h_ - 1 - y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
    return {static_cast<float>(px_[i]), static_cast<float>(px_[i + 1]), static_cast<float>(px_[i + 2])};
  }
  // Mean over a (2r+1)^2 square.
  Rgb mean(int x, int y, int r = 2) const {
    Rgb s;
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        Rgb p = at(x + dx, y + dy);
        s.r += p.r, s.g += p.g, s.b += p.b;
        ++n;
      }
    s.r /= n, s.g /= n, s.b /= n;
    return s;
  }

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> px_;
};

}  // namespace e2e
