// The neutral flag: shown for the empty country code and for codes that have no
// real flag. A pale field with a faint globe, so it reads as "no country"
// rather than as a missing picture.
//
// usage: make_neutral_flag <output png>

#include <cmath>
#include <cstdio>

#include "lib/Canvas.h"
#include "lib/Sdf.h"

using namespace velnor::tools;
namespace s = velnor::tools::sdf;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output png>\n", argv[0]);
    return 2;
  }
  Canvas c(96, 72);  // 4:3 like the real flags; one unit is the height
  const float w = 96.0f / 72.0f;
  c.fill([](Vec2) { return -1.0f; }, hex(0xECEEF2));
  // Fine diagonal hatching.
  c.fill([](Vec2 p) {
    const float t = (p.x + p.y) * 14.0f;
    return (std::fabs(t - std::round(t)) - 0.12f) / 14.0f;
  }, hex(0xDFE3EA));
  const Vec2 mid{w / 2, 0.5f};
  const Rgba line = hex(0xBAC2CE);
  c.fill([&](Vec2 p) { return s::circle(p, mid, 0.30f); }, hex(0xECEEF2));
  c.fill([&](Vec2 p) { return s::ring(p, mid, 0.28f, 0.018f); }, line);
  c.fill([&](Vec2 p) {
    // Meridian and parallels of the globe, clipped to its disc.
    const Vec2 q{(p.x - mid.x) * 2.2f + mid.x, p.y};
    const float meridian = s::ring(q, mid, 0.28f, 0.03f);
    const float equator = std::fabs(p.y - mid.y) - 0.014f;
    const float parallels = std::fabs(std::fabs(p.y - mid.y) - 0.15f) - 0.012f;
    return std::max(std::min(std::min(meridian, equator), parallels), s::circle(p, mid, 0.27f));
  }, line);
  c.fill([&](Vec2 p) { return std::fabs(p.x - mid.x) - 0.014f + std::max(0.0f, s::circle(p, mid, 0.27f)); }, line);
  // Thin border so the pale flag does not melt into a pale panel.
  c.fill([&](Vec2 p) {
    const float inner = s::roundBox(p, mid, {w / 2 - 0.02f, 0.48f}, 0.0f);
    return -inner;
  }, hex(0xA9B1BD));
  if (!c.savePng(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
