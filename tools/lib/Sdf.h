// Signed distances of simple 2D shapes (negative inside), in canvas units.
// Shapes combine with min (union), max (intersection) and max(a, -b) (cut).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/Canvas.h"

namespace velnor::tools::sdf {

constexpr float kPi = 3.14159265358979f;

inline float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

inline Vec2 rotate(Vec2 p, Vec2 centre, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  const Vec2 d = p - centre;
  return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

inline float circle(Vec2 p, Vec2 c, float r) { return length(p - c) - r; }

// Axis-aligned box with centre c, half size h and corner radius r.
inline float roundBox(Vec2 p, Vec2 c, Vec2 h, float r) {
  const Vec2 q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
  const Vec2 o{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return length(o) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Capsule around the segment a-b with radius r.
inline float segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return length(pa - ba * h) - r;
}

// Ring of radius r and half thickness w.
inline float ring(Vec2 p, Vec2 c, float r, float w) {
  return std::fabs(length(p - c) - r) - w;
}

// Part of a ring between angles a0 and a1 (radians, y down so angles run clockwise),
// with round caps.
inline float arc(Vec2 p, Vec2 c, float r, float w, float a0, float a1) {
  const Vec2 d = p - c;
  float ang = std::atan2(d.y, d.x);
  auto wrap = [](float a) {
    while (a < 0) a += 2 * kPi;
    while (a >= 2 * kPi) a -= 2 * kPi;
    return a;
  };
  const float span = wrap(a1 - a0);
  if (wrap(ang - a0) <= span) return std::fabs(length(d) - r) - w;
  const Vec2 e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  const Vec2 e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  return std::min(length(p - e0), length(p - e1)) - w;
}

// Closed polygon, any winding.
inline float polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Regular star with n points, outer radius ro and inner radius ri, one point up.
inline std::vector<Vec2> starPoints(Vec2 c, int n, float ro, float ri) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 2 * n; ++i) {
    const float a = -kPi / 2 + i * kPi / n;
    const float r = (i % 2 == 0) ? ro : ri;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

inline float smoothMin(float a, float b, float k) {
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1 - h);
}

}  // namespace velnor::tools::sdf
