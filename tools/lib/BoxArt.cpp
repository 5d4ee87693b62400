#include "lib/BoxArt.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <stb_perlin.h>

#include "lib/Sdf.h"

namespace velnor::tools {

namespace {

// Width of the bevel and of the dark rim, in units of the box side.
constexpr float kBevel = 0.115f;
constexpr float kRim = 0.014f;

// A pattern answers 0 (dark tone) to 1 (light tone) for a point of the inner face,
// whose coordinates run 0..1.
using Pattern = float (*)(Vec2);

float smoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Cut-gem face: a raised table in the middle and four facets around it.
float facets(Vec2 f) {
  const float dx = f.x - 0.5f, dy = f.y - 0.5f;
  if (std::max(std::fabs(dx), std::fabs(dy)) < 0.24f) return 0.78f;  // table
  if (std::fabs(dx) > std::fabs(dy)) return dx < 0 ? 0.62f : 0.22f;  // left / right
  return dy < 0 ? 0.95f : 0.05f;                                     // top / bottom
}

float stripes(Vec2 f) {
  const float t = (f.x + f.y) * 3.0f;
  return (t - std::floor(t)) < 0.5f ? 1.0f : 0.0f;
}

float dots(Vec2 f) {
  const float cx = std::floor(f.x * 3) + 0.5f, cy = std::floor(f.y * 3) + 0.5f;
  const Vec2 d{f.x * 3 - cx, f.y * 3 - cy};
  const float r = sdf::length(d);
  if (r > 0.30f) return 0.3f;
  // Domed dot: brighter towards its upper left, like a pressed-in bead.
  return 0.55f + 0.45f * std::clamp(1.0f - sdf::length(d - Vec2{-0.1f, -0.1f}) / 0.3f, 0.0f, 1.0f);
}

float checker(Vec2 f) {
  const int i = static_cast<int>(std::floor(f.x * 4)), j = static_cast<int>(std::floor(f.y * 4));
  return ((i + j) % 2 == 0) ? 0.9f : 0.1f;
}

float waves(Vec2 f) {
  const float y = f.y * 3.5f + 0.22f * std::sin(f.x * 2 * sdf::kPi * 1.5f);
  const float t = y - std::floor(y);
  return t < 0.5f ? 0.95f : 0.1f;
}

float diamond(Vec2 f) {
  const float d = std::fabs(f.x - 0.5f) + std::fabs(f.y - 0.5f);
  if (d < 0.17f) return 1.0f;
  if (d < 0.27f) return 0.2f;
  if (d < 0.45f) return 0.85f;
  return 0.1f;
}

float rings(Vec2 f) {
  const float r = sdf::length(f - Vec2{0.5f, 0.5f}) * 5.0f;
  return (r - std::floor(r)) < 0.5f ? 0.9f : 0.1f;
}

float cross(Vec2 f) {
  const float dx = std::fabs(f.x - 0.5f), dy = std::fabs(f.y - 0.5f);
  const bool arm = (dx < 0.13f && dy < 0.38f) || (dy < 0.13f && dx < 0.38f);
  if (arm) return 0.95f;
  // Small corner studs keep the four quarters from looking empty.
  const float cx = std::fabs(dx - 0.32f), cy = std::fabs(dy - 0.32f);
  return (cx < 0.07f && cy < 0.07f) ? 0.6f : 0.1f;
}

struct BoxStyle {
  const char* jewel;  // for the log only
  unsigned colour;
  Pattern pattern;
};

const BoxStyle kStyles[] = {
    {"ruby", 0xE0143C, facets},      {"amber", 0xF57A00, stripes},
    {"citrine", 0xFFC400, dots},     {"emerald", 0x10A84E, checker},
    {"turquoise", 0x00B4C8, waves},  {"sapphire", 0x1F4FE0, diamond},
    {"amethyst", 0x8B2BE2, rings},   {"rhodolite", 0xD8249C, cross},
};

Rgba styleColour(const BoxStyle& s, Vec2 p) {
  const Rgba base = hex(s.colour);
  const float u = p.x, v = p.y;
  const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  if (edge < kRim) return shade(base, 0.32f);

  const float grain = 0.03f * stb_perlin_noise3(u * 9, v * 9, static_cast<float>(s.colour & 0xff), 0, 0, 0);

  if (edge < kBevel) {
    // Mitred bevel lit from the upper left; a little darker towards the rim.
    const float dl = u, dr = 1 - u, dt = v, db = 1 - v;
    const float m = std::min(std::min(dl, dr), std::min(dt, db));
    float f = 1.0f;
    if (m == dt) f = 1.55f;
    else if (m == dl) f = 1.28f;
    else if (m == dr) f = 0.72f;
    else f = 0.52f;
    const float depth = (edge - kRim) / (kBevel - kRim);
    f *= 0.94f + 0.08f * depth;
    if (f > 1.0f) f = 1.0f + (f - 1.0f) * (0.85f + 0.15f * depth);
    return shade(base, f + grain);
  }

  // Inner face: pattern in two tones of the jewel colour, lit diagonally.
  const Vec2 f{(u - kBevel) / (1 - 2 * kBevel), (v - kBevel) / (1 - 2 * kBevel)};
  const float t = s.pattern(f);
  const float light = 1.0f + 0.16f * (1.0f - (f.x + f.y));  // upper left brighter
  Rgba c = shade(base, (0.72f + 0.48f * t) * light + grain);
  // Thin dark seam where the face meets the bevel, for a crisp edge.
  const float seam = 1.0f - smoothStep(0.0f, 0.012f, edge - kBevel);
  c = mix(c, shade(base, 0.55f), 0.6f * seam);
  // Gloss: a soft highlight band across the upper left of the face.
  const float g = smoothStep(0.55f, 0.15f, sdf::length(f - Vec2{0.22f, 0.18f}));
  c = mix(c, Rgba{1, 1, 1, 1}, 0.22f * g);
  return c;
}

}  // namespace

int boxStyleCount() { return static_cast<int>(std::size(kStyles)); }

Rgba boxColour(int index, Vec2 p) { return styleColour(kStyles[index], p); }

unsigned boxBaseColour(int index) { return kStyles[index].colour; }

}  // namespace velnor::tools
