/*
 * Paints float RGBA pictures from signed distance functions and writes them as 8-bit PNG. Colours
 * are stored with straight alpha, not premultiplied. fill and shadow turn distance into coverage
 * and lay colour over what is there through blend, so the order of calls decides what covers what;
 * render and downscaled store finished pixels with set instead. Shapes are sampled in units where
 * pixel() is the size of one pixel, from the top left corner.
 */
#include "lib/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <stb_image_write.h>

namespace velnor::tools {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Rgba hex(unsigned rgb, float alpha) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f,
          (rgb & 0xff) / 255.0f, alpha};
}

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Up to 1 the factor darkens; above 1 it moves towards white, which it reaches at 2. With 1.55 a
// channel of 0.2 becomes 0.2 + 0.8 * 0.55 = 0.64.
Rgba shade(Rgba c, float f) {
  if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
  const float t = std::min(f - 1.0f, 1.0f);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Rgba withAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      px_(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}

// Neither get nor set checks its range; x and y must lie inside the canvas.
Rgba Canvas::get(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }

void Canvas::set(int x, int y, Rgba c) { px_[static_cast<size_t>(y) * width_ + x] = c; }

void Canvas::blend(int x, int y, Rgba c, float coverage) {
  const float sa = clamp01(c.a * coverage);
  if (sa <= 0.0f) return;
  Rgba& d = px_[static_cast<size_t>(y) * width_ + x];
  const float oa = sa + d.a * (1 - sa);
  if (oa <= 0.0f) {
    d = {0, 0, 0, 0};
    return;
  }
  // Dividing by the resulting alpha keeps the colour straight. Half-covered white on a transparent
  // pixel stays white with alpha 0.5 and does not turn grey.
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

void Canvas::fill(const std::function<float(Vec2)>& sdf,
                  const std::function<Rgba(Vec2)>& paint) {
  const float p = pixel();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Vec2 q{(x + 0.5f) * p, (y + 0.5f) * p};
      // Distances are negative inside. Coverage is 1 from half a pixel inside, 0.5 on the edge and
      // 0 from half a pixel outside.
      const float cov = clamp01(0.5f - sdf(q) / p);
      if (cov > 0.0f) blend(x, y, paint(q), cov);
    }
}

void Canvas::fill(const std::function<float(Vec2)>& sdf, Rgba colour) {
  fill(sdf, [colour](Vec2) { return colour; });
}

void Canvas::shadow(const std::function<float(Vec2)>& sdf, Vec2 offset, float softness,
                    Rgba colour) {
  const float p = pixel();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Vec2 q{(x + 0.5f) * p - offset.x, (y + 0.5f) * p - offset.y};
      // The same ramp stretched to the softness, but never narrower than a pixel, which also
      // prevents a division by zero.
      const float t = clamp01(0.5f - sdf(q) / std::max(softness, p));
      const float cov = t * t * (3 - 2 * t);
      if (cov > 0.0f) blend(x, y, colour, cov);
    }
}

void Canvas::render(const std::function<Rgba(Vec2)>& fn, int n) {
  const float p = pixel();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      Rgba acc{0, 0, 0, 0};
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const Rgba c = fn({(x + (i + 0.5f) / n) * p, (y + (j + 0.5f) / n) * p});
          // Average premultiplied so transparent samples do not darken edges.
          acc.r += c.r * c.a;
          acc.g += c.g * c.a;
          acc.b += c.b * c.a;
          acc.a += c.a;
        }
      // Alpha is averaged over all n * n samples, colour only by its share of alpha. n must be at
      // least 1.
      const float k = 1.0f / (n * n);
      set(x, y, acc.a > 0 ? Rgba{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a * k}
                          : Rgba{0, 0, 0, 0});
    }
}

Canvas Canvas::downscaled(int width, int height) const {
  Canvas out(width, height);
  const float sx = static_cast<float>(width_) / width;
  const float sy = static_cast<float>(height_) / height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgba acc{0, 0, 0, 0};
      float n = 0;
      // Neighbouring boxes share a bound, so no source pixel counts twice. Going from 256 to 64,
      // each box is 4 by 4.
      for (int yy = static_cast<int>(y * sy); yy < static_cast<int>((y + 1) * sy); ++yy)
        for (int xx = static_cast<int>(x * sx); xx < static_cast<int>((x + 1) * sx); ++xx) {
          const Rgba c = get(xx, yy);
          acc.r += c.r * c.a;
          acc.g += c.g * c.a;
          acc.b += c.b * c.a;
          acc.a += c.a;
          n += 1;
        }
      out.set(x, y, acc.a > 0 ? Rgba{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / n}
                              : Rgba{0, 0, 0, 0});
    }
  return out;
}

bool Canvas::savePng(const std::string& path) const {
  std::vector<std::uint8_t> bytes(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    const Rgba& c = px_[i];
    // Clamped first, because shading and painting may leave values outside 0 to 1 that would wrap
    // in a byte.
    bytes[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255));
    bytes[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255));
    bytes[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255));
    bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(clamp01(c.a) * 255));
  }
  return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

}  // namespace velnor::tools
