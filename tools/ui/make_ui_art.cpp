// Interface icons (128x128 with alpha) and the logo (512x256).
// Switch icons come in pairs: the "on" one on a coloured badge, the "off" one
// greyed with a red slash, so the state reads without relying on colour alone.
//
// usage: make_ui_art <asset dir> <bold font file>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lib/BoxArt.h"
#include "lib/Canvas.h"
#include "lib/Manifest.h"
#include "lib/Sdf.h"
#include "lib/TextSdf.h"

using namespace velnor::tools;
namespace s = velnor::tools::sdf;

namespace {

using Shape = std::function<float(Vec2)>;

constexpr int kIconSize = 128;
const Vec2 kMid{0.5f, 0.5f};

const Rgba kBadgeTop = hex(0x4C7DFF), kBadgeBottom = hex(0x2A2FB0);
const Rgba kOffTop = hex(0x9AA0AC), kOffBottom = hex(0x555B68);
const Rgba kSlash = hex(0xF0384E);

// Shapes are distance functions, negative inside, so the smaller of two distances is their union.
// These helpers capture their arguments by value, so a returned shape stays valid after the shapes
// it was built from are gone.
Shape unite(Shape a, Shape b) {
  return [a, b](Vec2 p) { return std::min(a(p), b(p)); };
}
// Negating b turns it inside out, and the larger distance keeps only points that are inside a and
// outside b.
Shape cut(Shape a, Shape b) {
  return [a, b](Vec2 p) { return std::max(a(p), -b(p)); };
}
// Moves the outline outwards by that distance and rounds outer corners. A negative value shrinks
// the shape, which the coin and star use to leave a darker rim.
Shape grow(Shape a, float by) {
  return [a, by](Vec2 p) { return a(p) - by; };
}
Shape poly(std::vector<Vec2> pts) {
  return [pts](Vec2 p) { return s::polygon(p, pts); };
}
// Reflects about x = 0.5, the middle of an icon; on the wider logo canvas this would not be the
// centre line.
Shape mirrorX(Shape a) {
  return [a](Vec2 p) { return a({1.0f - p.x, p.y}); };
}

// Paints the disc that the glyph sits on. Each call covers what came before, so the shadow goes
// first, then the gradient, the rim and the gloss.
void drawBadge(Canvas& c, bool on) {
  const Shape disc = [](Vec2 p) { return s::circle(p, kMid, 0.43f); };
  c.shadow(disc, {0.0f, 0.025f}, 0.045f, {0, 0, 0, 0.45f});
  const Rgba top = on ? kBadgeTop : kOffTop, bottom = on ? kBadgeBottom : kOffBottom;
  // The blend runs from y = 0.1 to 0.9, with y = 0.5 giving an even mix; the clamp holds the end
  // colours on the thin strips of disc beyond that range.
  c.fill(disc, [&](Vec2 p) { return mix(top, bottom, std::clamp((p.y - 0.1f) / 0.8f, 0.0f, 1.0f)); });
  // Lit rim and a soft gloss on the upper half give the badge some depth.
  c.fill([](Vec2 p) { return s::ring(p, kMid, 0.415f, 0.015f); },
         [](Vec2 p) { return Rgba{1, 1, 1, 0.45f * std::clamp(1.0f - p.y * 1.4f, 0.0f, 1.0f)}; });
  // The larger of the two distances keeps the overlap of an inner disc and a circle centred near
  // the top edge, so the gloss ends in a curve at y = 0.55 on the centre line.
  c.fill([](Vec2 p) { return std::max(s::circle(p, kMid, 0.38f), s::circle(p, {0.5f, 0.05f}, 0.5f)); },
         Rgba{1, 1, 1, 0.12f});
}

// The shadow has to come before the fill, or it would darken the glyph itself. Its small offset
// lifts the glyph off the badge.
void drawGlyph(Canvas& c, const Shape& glyph, bool on) {
  c.shadow(glyph, {0.0f, 0.018f}, 0.025f, {0, 0, 0.1f, 0.45f});
  const Rgba top = on ? hex(0xFFFFFF) : hex(0xE4E6EA), bottom = on ? hex(0xD8E2FF) : hex(0xB9BDC6);
  c.fill(glyph, [&](Vec2 p) { return mix(top, bottom, std::clamp((p.y - 0.2f) / 0.6f, 0.0f, 1.0f)); });
}

void drawSlash(Canvas& c) {
  const Vec2 a{0.27f, 0.27f}, b{0.73f, 0.73f};
  // A gap in badge grey around the slash keeps it readable over the glyph.
  c.fill([&](Vec2 p) { return s::segment(p, a, b, 0.062f); },
         [](Vec2 p) { return mix(kOffTop, kOffBottom, std::clamp((p.y - 0.1f) / 0.8f, 0.0f, 1.0f)); });
  // The red line has radius 0.036 inside a gap of 0.062, which leaves 0.026, about 3 pixels, of
  // grey along each side.
  c.shadow([&](Vec2 p) { return s::segment(p, a, b, 0.036f); }, {0, 0.01f}, 0.02f, {0, 0, 0, 0.4f});
  c.fill([&](Vec2 p) { return s::segment(p, a, b, 0.036f); }, kSlash);
}

// Layers badge, glyph and slash in that order. A switch's off icon passes on = false together with
// slash = true, which is what drawSlash's grey gap expects.
Canvas badgeIcon(const Shape& glyph, bool on, bool slash) {
  Canvas c(kIconSize, kIconSize);
  drawBadge(c, on);
  drawGlyph(c, glyph, on);
  if (slash) drawSlash(c);
  return c;
}

// --- glyphs -------------------------------------------------------------------

Shape speaker() {
  const Shape body = [](Vec2 p) { return s::roundBox(p, {0.335f, 0.5f}, {0.06f, 0.085f}, 0.02f); };
  // The cone widens from 0.15 high where it meets the body to 0.38 at its mouth; growing it by
  // 0.012 softens the corners and makes it overlap the body.
  const Shape cone = grow(poly({{0.34f, 0.425f}, {0.48f, 0.31f}, {0.48f, 0.69f}, {0.34f, 0.575f}}), 0.012f);
  const Shape waves = [](Vec2 p) {
    // Both arcs share a centre at the cone's mouth and span 0.85 radians, about 49 degrees, above
    // and below the horizontal, so they open to the right.
    return std::min(s::arc(p, {0.47f, 0.5f}, 0.115f, 0.028f, -0.85f, 0.85f),
                    s::arc(p, {0.47f, 0.5f}, 0.205f, 0.028f, -0.85f, 0.85f));
  };
  return unite(unite(body, cone), waves);
}

float noteHead(Vec2 p, Vec2 c) {
  // Tilted ellipse, good enough as a distance at this size.
  const Vec2 q = s::rotate(p, c, 0.4f) - c;
  // Dividing x by 1.3 stretches the circle to half axes of about 0.088 and 0.068. Along the long
  // axis the result is smaller than the true distance, so a shadow or a grown outline would spread
  // a little further there.
  return (s::length({q.x / 1.3f, q.y}) - 0.068f) * 1.0f;
}

Shape musicNote() {
  return [](Vec2 p) {
    const float heads = std::min(noteHead(p, {0.37f, 0.68f}), noteHead(p, {0.63f, 0.62f}));
    // Each stem stands 0.075 to the right of its head's centre and starts within the head's
    // height, so the parts join without a gap.
    const float stems = std::min(s::segment(p, {0.445f, 0.66f}, {0.445f, 0.31f}, 0.022f),
                                 s::segment(p, {0.705f, 0.60f}, {0.705f, 0.25f}, 0.022f));
    // The beam's ends at x = 0.423 and 0.727 are the outer edges of the stems: 0.445 - 0.022 and
    // 0.705 + 0.022. Moving a stem means moving these corners as well.
    const float beam = s::polygon(p, {{0.423f, 0.27f}, {0.727f, 0.20f}, {0.727f, 0.29f}, {0.423f, 0.36f}});
    return std::min(std::min(heads, stems), beam);
  };
}

Shape gamepad() {
  const Shape body = [](Vec2 p) {
    const float main = s::roundBox(p, {0.5f, 0.5f}, {0.30f, 0.15f}, 0.12f);
    const float grips = std::min(s::circle(p, {0.29f, 0.61f}, 0.1f), s::circle(p, {0.71f, 0.61f}, 0.1f));
    // A smooth minimum blends the grips into the body with a soft fillet; a plain minimum would
    // leave a crease where they meet.
    return s::smoothMin(main, grips, 0.04f);
  };
  const Shape holes = [](Vec2 p) {
    const float dpad = std::min(s::roundBox(p, {0.35f, 0.5f}, {0.075f, 0.025f}, 0.01f),
                                s::roundBox(p, {0.35f, 0.5f}, {0.025f, 0.075f}, 0.01f));
    const float buttons = std::min(s::circle(p, {0.63f, 0.46f}, 0.034f), s::circle(p, {0.70f, 0.54f}, 0.034f));
    return std::min(dpad, buttons);
  };
  // The pad and buttons are real holes in the glyph, so the badge shows through them and no second
  // colour is needed.
  return cut(body, holes);
}

// A ringed dot for the fingertip, with a double-headed arrow above it. The two heads mirror each
// other about x = 0.5, and subtracting 0.01 rounds their corners.
Shape swipe() {
  return [](Vec2 p) {
    const float touch = std::min(s::circle(p, {0.5f, 0.63f}, 0.07f), s::ring(p, {0.5f, 0.63f}, 0.125f, 0.018f));
    const float shaft = s::segment(p, {0.33f, 0.32f}, {0.67f, 0.32f}, 0.026f);
    const float heads =
        std::min(s::polygon(p, {{0.22f, 0.32f}, {0.34f, 0.23f}, {0.34f, 0.41f}}),
                 s::polygon(p, {{0.78f, 0.32f}, {0.66f, 0.23f}, {0.66f, 0.41f}})) - 0.01f;
    return std::min(std::min(touch, shaft), heads);
  };
}

Shape pauseBars() {
  return [](Vec2 p) {
    return std::min(s::roundBox(p, {0.40f, 0.5f}, {0.055f, 0.19f}, 0.03f),
                    s::roundBox(p, {0.60f, 0.5f}, {0.055f, 0.19f}, 0.03f));
  };
}

// The corners average x = 0.493, so the triangle looks centred on the badge although its tip
// reaches further right. Growing it by 0.035 gives the rounded corners.
Shape arrowRight() { return grow(poly({{0.40f, 0.31f}, {0.68f, 0.5f}, {0.40f, 0.69f}}), 0.035f); }

Shape rotateArrow() {
  return [](Vec2 p) {
    const Vec2 c{0.5f, 0.53f};
    const float r = 0.19f;
    // With y pointing down, growing angles run clockwise. The arc starts 0.25 radians past the top
    // and sweeps 2 pi - 1.35, about 283 degrees, leaving a gap at the upper left for the
    // arrowhead.
    const float a0 = -s::kPi / 2 + 0.25f;
    const float a1 = a0 + 2 * s::kPi - 1.35f;
    const float ring = s::arc(p, c, r, 0.043f, a0, a1);
    const Vec2 at{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    // dir is the tangent in the direction of growing angle and out is the radius direction.
    // Building the head from them keeps it in line with the arc's end if the radius or the angles
    // change.
    const Vec2 dir{-std::sin(a1), std::cos(a1)}, out{std::cos(a1), std::sin(a1)};
    const Vec2 tip = at + dir * 0.12f;
    const float head = s::polygon(p, {tip, at + out * 0.10f, at - out * 0.10f}) - 0.008f;
    return std::min(ring, head);
  };
}

Shape dropArrow() {
  return [](Vec2 p) {
    // The shaft ends at y = 0.5, below the head's flat edge at 0.46, so the two overlap and show
    // no seam.
    const float shaft = s::segment(p, {0.5f, 0.24f}, {0.5f, 0.5f}, 0.045f);
    const float head = s::polygon(p, {{0.32f, 0.46f}, {0.68f, 0.46f}, {0.5f, 0.66f}}) - 0.015f;
    const float floor = s::roundBox(p, {0.5f, 0.77f}, {0.21f, 0.032f}, 0.03f);
    return std::min(std::min(shaft, head), floor);
  };
}

Shape backArrow() {
  return [](Vec2 p) {
    const float w = 0.038f;
    const Vec2 c{0.55f, 0.52f};
    const float top = s::segment(p, {0.38f, 0.37f}, {0.55f, 0.37f}, w);
    // The half circle spans y = 0.52 - 0.15 = 0.37 to 0.52 + 0.15 = 0.67, the heights of the two
    // straight lines. A new centre or radius needs matching line ends.
    const float bend = s::arc(p, c, 0.15f, w, -s::kPi / 2, s::kPi / 2);
    const float bottom = s::segment(p, {0.55f, 0.67f}, {0.38f, 0.67f}, w);
    const float head = s::polygon(p, {{0.22f, 0.37f}, {0.39f, 0.24f}, {0.39f, 0.50f}}) - 0.01f;
    return std::min(std::min(top, bend), std::min(bottom, head));
  };
}

// --- free-standing icons ----------------------------------------------------------

Canvas coinIcon() {
  Canvas c(kIconSize, kIconSize);
  const Shape disc = [](Vec2 p) { return s::circle(p, kMid, 0.40f); };
  c.shadow(disc, {0.0f, 0.025f}, 0.04f, {0, 0, 0, 0.45f});
  c.fill(disc, hex(0xB86A00));
  // Shrinking the face by 0.03 leaves the darker disc visible as the coin's edge.
  c.fill(grow(disc, -0.03f), [](Vec2 p) {
    const float d = s::length(p - Vec2{0.38f, 0.36f}) / 0.55f;
    // The highlight is centred up and left of the middle. Both branches give the same gold at d =
    // 0.5, so no ring shows where they meet, and the min holds the darkest tone beyond d = 1.
    return d < 0.5f ? mix(hex(0xFFF0A0), hex(0xFFC21A), d / 0.5f)
                    : mix(hex(0xFFC21A), hex(0xE08E00), std::min((d - 0.5f) / 0.5f, 1.0f));
  });
  c.fill([](Vec2 p) { return s::ring(p, kMid, 0.30f, 0.012f); }, hex(0xC77800, 0.8f));
  // The pale ring sits 0.007 lower than the dark one, just under a pixel, which makes the groove
  // look pressed into the metal.
  c.fill([](Vec2 p) { return s::ring(p, {0.5f, 0.507f}, 0.30f, 0.008f); }, hex(0xFFF3B0, 0.5f));
  // Embossed gem: the light falls on its upper-left facets.
  const std::vector<Vec2> gem{{0.5f, 0.31f}, {0.64f, 0.5f}, {0.5f, 0.69f}, {0.36f, 0.5f}};
  c.fill([&](Vec2 p) { return s::polygon(p, gem) - 0.01f; }, hex(0xC77800));
  // The dark gem below is grown by 0.01 and this one shrunk by 0.012, which leaves an outline
  // 0.022 wide. Splitting at x = 0.5 and y = 0.5 gives four flat facets that meet at the gem's
  // centre.
  c.fill([&](Vec2 p) { return s::polygon(p, gem) + 0.012f; }, [](Vec2 p) {
    const bool left = p.x < 0.5f, upper = p.y < 0.5f;
    const unsigned tone = upper ? (left ? 0xFFF6C8 : 0xFFD54A) : (left ? 0xFFC21A : 0xE89A00);
    return hex(tone);
  });
  // Sparkle.
  c.fill([](Vec2 p) {
    const Vec2 q = p - Vec2{0.30f, 0.29f};
    // Adding kMid to q and then measuring from kMid cancels out, so the two crossed bars are
    // centred on (0.30, 0.29).
    return std::min(s::roundBox(q + kMid, kMid, {0.075f, 0.012f}, 0.012f),
                    s::roundBox(q + kMid, kMid, {0.012f, 0.075f}, 0.012f));
  }, Rgba{1, 1, 1, 0.95f});
  return c;
}

Canvas starIcon() {
  Canvas c(kIconSize, kIconSize);
  const Vec2 centre{0.5f, 0.53f};
  const std::vector<Vec2> pts = s::starPoints(centre, 5, 0.42f, 0.19f);
  const Shape star = [pts](Vec2 p) { return s::polygon(p, pts); };
  // The dark star grown by 0.015 and the face shrunk by 0.01 leave an edge 0.025 wide around the
  // points.
  c.shadow(grow(star, 0.01f), {0.0f, 0.025f}, 0.04f, {0, 0, 0, 0.45f});
  c.fill(grow(star, 0.015f), hex(0xC06A00));
  // Ten facets, each lit by how much it faces the upper left.
  const Vec2 light{-0.6f, -0.8f};
  c.fill(grow(star, -0.01f), [&](Vec2 p) {
    const Vec2 d = p - centre;
    float a = std::atan2(d.y, d.x) + s::kPi / 2;  // 0 at the top point
    const float step = s::kPi / 5;
    while (a < 0) a += 2 * s::kPi;
    // Each facet covers 36 degrees, counted clockwise from the top point. The % 10 catches an
    // angle just below zero that rounds up to a full turn, which would otherwise give k = 10.
    const int k = static_cast<int>(a / step) % 10;
    const float mid = (k + 0.5f) * step - s::kPi / 2;
    // Facets on either side of a point tilt in different directions.
    const float tilt = (k % 2 == 0) ? 0.5f : -0.5f;
    // The tilt sets the two sides of a point apart. At the top point, facet 0 on the right gets
    // lit = 0.56 and facet 9 on the left 0.99, which makes the ridge visible.
    const Vec2 n{std::cos(mid + tilt), std::sin(mid + tilt)};
    // light has length 1 (0.36 + 0.64), so the dot product stays between -1 and 1 and lit between
    // 0 and 1.
    const float lit = 0.5f + 0.5f * (n.x * light.x + n.y * light.y);
    return mix(hex(0xF09000), hex(0xFFF090), lit);
  });
  return c;
}

// The face of box style `style` at p, for a face of centre c and half size h, averaged
// over 3x3 samples of a pixel `px` wide: the patterns are finer than the pixels here.
Rgba boxFaceAt(int style, Vec2 p, Vec2 c, Vec2 h, float px) {
  Rgba acc{0, 0, 0, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const Vec2 q{p.x + (i - 1) * px / 3, p.y + (j - 1) * px / 3};
      const Vec2 uv{(q.x - (c.x - h.x)) / (2 * h.x), (q.y - (c.y - h.y)) / (2 * h.y)};
      const Rgba col = boxColour(style, {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)});
      acc.r += col.r / 9;
      acc.g += col.g / 9;
      acc.b += col.b / 9;
    }
  return acc;
}

Canvas logo(const std::string& fontPath, bool& ok) {
  Canvas c(512, 256);
  // A turning ring of the game's boxes: wide in front, foreshortened at the sides.
  struct Placed {
    int style;
    float angle;
  };
  std::vector<Placed> boxes;
  for (int i = 0; i < 7; ++i) boxes.push_back({i % boxStyleCount(), (i - 3) * 0.42f});
  std::stable_sort(boxes.begin(), boxes.end(), [](const Placed& a, const Placed& b) {
    return std::cos(a.angle) < std::cos(b.angle);  // back ones first
  });
  for (const Placed& b : boxes) {
    const float k = std::cos(b.angle);
    const float size = 0.28f;
    const Vec2 centre{1.0f + 0.78f * std::sin(b.angle), 0.29f - 0.06f * (1 - k)};
    const Vec2 half{0.5f * size * (0.35f + 0.65f * k), 0.5f * size};
    const Shape box = [=](Vec2 p) { return s::roundBox(p, centre, half, 0.01f); };
    c.shadow(box, {0.0f, 0.015f}, 0.03f, {0, 0, 0, 0.4f});
    c.fill(box, [=](Vec2 p) {
      // Boxes at the sides are turned away from the light.
      return shade(boxFaceAt(b.style, p, centre, half, 1.0f / 256), 0.55f + 0.45f * k);
    });
  }

  // Measure once, then set the letters as large as the picture allows.
  const TextSdf probe(fontPath, "VELNOR", 100.0f, 6.0f);
  ok = probe.ok();
  if (!ok) return c;
  const float cap = std::min(100.0f * 470.0f / probe.width(), 96.0f);
  const TextSdf text(fontPath, "VELNOR", cap, 6.0f * cap / 100.0f);
  const float scale = 256.0f;  // pixels per unit
  const Vec2 pen{(512.0f - text.width()) / 2 / scale, 0.88f};
  const Shape letters = [&](Vec2 p) {
    return text.distance({(p.x - pen.x) * scale, (p.y - pen.y) * scale}) / scale;
  };
  const float top = pen.y - text.capHeight() / scale, bottom = pen.y;
  c.shadow(grow(letters, 9.0f / scale), {0.0f, 6.0f / scale}, 8.0f / scale, {0, 0, 0.05f, 0.55f});
  c.fill(grow(letters, 9.0f / scale), hex(0x161A40));
  c.fill(grow(letters, 5.0f / scale), [&](Vec2 p) {
    return mix(hex(0x7FA8FF), hex(0x3A2FB8), std::clamp((p.y - top) / (bottom - top), 0.0f, 1.0f));
  });
  c.fill(letters, [&](Vec2 p) {
    const float t = std::clamp((p.y - top) / (bottom - top), 0.0f, 1.0f);
    // Bright top half, a crisp horizon line, then a warmer lower half: a jewel cut.
    return t < 0.5f ? mix(hex(0xFFFFFF), hex(0xE6EEFF), t * 2)
                    : mix(hex(0xFFE27A), hex(0xFF9E1F), (t - 0.5f) * 2);
  });
  return c;
}

// The game screen's bar: the switches that only toggle (their state shows in the pause
// menu) wear a plain ring, so they never claim an on or off state.
Canvas ringIcon(const Shape& glyph) {
  Canvas c(kIconSize, kIconSize);
  const Shape disc = [](Vec2 p) { return s::circle(p, kMid, 0.43f); };
  c.shadow(disc, {0.0f, 0.02f}, 0.04f, {0, 0, 0, 0.4f});
  c.fill(disc, hex(0x1B2140, 0.85f));
  c.fill([](Vec2 p) { return s::ring(p, kMid, 0.41f, 0.025f); }, hex(0x7FA0FF));
  drawGlyph(c, glyph, true);
  return c;
}

// A clock face at ten past ten: the play time.
Canvas clockIcon() {
  Canvas c(kIconSize, kIconSize);
  const Shape face = [](Vec2 p) { return s::circle(p, kMid, 0.40f); };
  c.shadow(face, {0.0f, 0.02f}, 0.04f, {0, 0, 0, 0.45f});
  c.fill(face, hex(0x2A2FB0));
  c.fill(grow(face, -0.05f), [](Vec2 p) { return mix(hex(0xFFFFFF), hex(0xD8E2FF), std::clamp(p.y, 0.0f, 1.0f)); });
  for (int h = 0; h < 12; ++h) {
    const float a = h * s::kPi / 6;
    const Vec2 d{std::sin(a), -std::cos(a)};
    const float in = h % 3 == 0 ? 0.25f : 0.28f;
    c.fill([=](Vec2 p) { return s::segment(p, kMid + d * in, kMid + d * 0.31f, h % 3 == 0 ? 0.018f : 0.01f); },
           hex(0x2A2FB0));
  }
  const auto hand = [](float a, float len, float w) {
    return [=](Vec2 p) { return s::segment(p, kMid, kMid + Vec2{std::sin(a), -std::cos(a)} * len, w); };
  };
  c.fill(hand(-s::kPi / 3, 0.17f, 0.028f), hex(0x161A40));  // hour, at ten
  c.fill(hand(s::kPi / 3, 0.25f, 0.02f), hex(0x161A40));    // minute, at two
  c.fill([](Vec2 p) { return s::circle(p, kMid, 0.035f); }, hex(0xF0384E));
  return c;
}

// Three rising chevrons on a gold shield: the level.
Canvas levelIcon() {
  Canvas c(kIconSize, kIconSize);
  const Shape shield = poly({{0.18f, 0.14f}, {0.82f, 0.14f}, {0.82f, 0.58f}, {0.5f, 0.88f}, {0.18f, 0.58f}});
  const Shape body = grow(shield, 0.03f);
  c.shadow(body, {0.0f, 0.025f}, 0.04f, {0, 0, 0, 0.45f});
  c.fill(body, hex(0xB86A00));
  c.fill(grow(shield, 0.0f), [](Vec2 p) { return mix(hex(0xFFE27A), hex(0xFF9E1F), std::clamp(p.y, 0.0f, 1.0f)); });
  for (int k = 0; k < 3; ++k) {
    const float y = 0.30f + 0.16f * k;
    const Shape chevron = [=](Vec2 p) {
      return std::min(s::segment(p, {0.32f, y + 0.09f}, {0.5f, y}, 0.04f), s::segment(p, {0.5f, y}, {0.68f, y + 0.09f}, 0.04f));
    };
    c.fill(chevron, k == 0 ? hex(0xFFFFFF) : hex(0x7A3A00));
  }
  return c;
}

// The frame round the next-piece preview: a lit rim round a dark see-through window.
Canvas previewFrame() {
  Canvas c(kIconSize, kIconSize);
  const Shape outer = [](Vec2 p) { return s::roundBox(p, kMid, {0.47f, 0.47f}, 0.1f); };
  const Shape inner = [](Vec2 p) { return s::roundBox(p, kMid, {0.41f, 0.41f}, 0.06f); };
  c.fill(inner, hex(0x05070F, 0.55f));
  c.fill([&](Vec2 p) { return std::max(outer(p), -inner(p)); },
         [](Vec2 p) { return mix(hex(0x9DB6FF), hex(0x3A43C8), std::clamp(p.y, 0.0f, 1.0f)); });
  c.fill([&](Vec2 p) { return std::abs(inner(p)) - 0.006f; }, hex(0xFFFFFF, 0.6f));
  return c;
}

// Settings screen: a tick box, ticked or not, and the frame round a language button
// (gold for the chosen one, faint for the other).
Canvas tickBox(bool ticked) {
  Canvas c(kIconSize, kIconSize);
  const Shape box = [](Vec2 p) { return s::roundBox(p, kMid, {0.36f, 0.36f}, 0.09f); };
  const Shape inner = [](Vec2 p) { return s::roundBox(p, kMid, {0.29f, 0.29f}, 0.05f); };
  c.shadow(box, {0.0f, 0.02f}, 0.035f, {0, 0, 0, 0.45f});
  // The outer box acts as the border: the smaller inner box covers all but a band 0.07 wide, about
  // 9 pixels.
  c.fill(box, ticked ? kBadgeTop : kOffTop);
  c.fill(inner, ticked ? kBadgeBottom : hex(0x2B3040));
  if (ticked) {
    const Shape tick = [](Vec2 p) {
      // Both strokes share the point (0.45, 0.66), so their round ends merge into one clean
      // corner.
      return std::min(s::segment(p, {0.31f, 0.52f}, {0.45f, 0.66f}, 0.05f),
                      s::segment(p, {0.45f, 0.66f}, {0.71f, 0.35f}, 0.05f));
    };
    c.shadow(tick, {0.0f, 0.015f}, 0.02f, {0, 0, 0.1f, 0.5f});
    c.fill(tick, hex(0xFFFFFF));
  }
  return c;
}

Canvas languageFrame(bool active) {
  Canvas c(kIconSize, kIconSize);
  const Shape frame = [](Vec2 p) {
    // Cuts the inner box out of the outer one, leaving a band 0.06 wide. The middle gets no fill
    // of its own, so whatever lies behind the frame can show there.
    return std::max(s::roundBox(p, kMid, {0.46f, 0.37f}, 0.08f), -s::roundBox(p, kMid, {0.40f, 0.31f}, 0.04f));
  };
  // A shadow without an offset, in gold, spreads evenly and works as a glow round the chosen
  // frame.
  if (active) c.shadow(frame, {0.0f, 0.0f}, 0.05f, {1.0f, 0.8f, 0.3f, 0.6f});
  c.fill(frame, active ? hex(0xFFD04D) : hex(0x5A6178));
  return c;
}

// --- the shop ---------------------------------------------------------------------
// The shop button is a badge like the switches; the four power-ups sit on a gold-rimmed
// violet medallion and are drawn with the game's own box faces, so they read as moves of
// the game rather than as settings.

Shape shopCart() {
  return [](Vec2 p) {
    const float basket = s::polygon(p, {{0.30f, 0.36f}, {0.76f, 0.36f}, {0.69f, 0.59f}, {0.36f, 0.59f}}) - 0.012f;
    const float handle = std::min(s::segment(p, {0.19f, 0.30f}, {0.28f, 0.30f}, 0.025f),
                                  s::segment(p, {0.28f, 0.30f}, {0.36f, 0.66f}, 0.025f));
    const float rail = s::segment(p, {0.36f, 0.66f}, {0.70f, 0.66f}, 0.025f);
    const float wheels = std::min(s::circle(p, {0.40f, 0.75f}, 0.05f), s::circle(p, {0.66f, 0.75f}, 0.05f));
    const float slots = std::min(s::segment(p, {0.45f, 0.42f}, {0.47f, 0.53f}, 0.016f),
                                 s::segment(p, {0.60f, 0.42f}, {0.58f, 0.53f}, 0.016f));
    return std::max(std::min(std::min(basket, handle), std::min(rail, wheels)), -slots);
  };
}

Shape playTriangle() { return grow(poly({{0.40f, 0.31f}, {0.70f, 0.5f}, {0.40f, 0.69f}}), 0.04f); }

// A box face of style `style`, centre c, half size h, with a dark rim and soft shadow.
void drawBox(Canvas& c, int style, Vec2 centre, float half) {
  const Shape box = [=](Vec2 p) { return s::roundBox(p, centre, {half, half}, half * 0.18f); };
  c.shadow(box, {0.0f, 0.015f}, 0.025f, {0, 0, 0, 0.5f});
  c.fill(grow(box, 0.008f), hex(0x140C30));
  c.fill(box, [=](Vec2 p) { return boxFaceAt(style, p, centre, {half, half}, 1.0f / kIconSize); });
}

Canvas medallion() {
  Canvas c(kIconSize, kIconSize);
  const Shape disc = [](Vec2 p) { return s::circle(p, kMid, 0.45f); };
  c.shadow(disc, {0.0f, 0.025f}, 0.04f, {0, 0, 0, 0.45f});
  c.fill(disc, [](Vec2 p) { return mix(hex(0xFFE27A), hex(0xC77800), std::clamp((p.y - 0.05f) / 0.9f, 0.0f, 1.0f)); });
  c.fill(grow(disc, -0.035f), [](Vec2 p) {
    return mix(hex(0x6A3FD8), hex(0x2A1470), std::clamp((p.y - 0.1f) / 0.8f, 0.0f, 1.0f));
  });
  return c;
}

// Four-pointed sparkle.
Shape sparkle(Vec2 at, float r) {
  return [=](Vec2 p) {
    const float k = r * 0.22f;
    return std::min(s::polygon(p, {{at.x, at.y - r}, {at.x + k, at.y}, {at.x, at.y + r}, {at.x - k, at.y}}),
                    s::polygon(p, {{at.x - r, at.y}, {at.x, at.y - k}, {at.x + r, at.y}, {at.x, at.y + k}}));
  };
}

// The straight bar: four boxes standing in a column.
Canvas barPowerUp() {
  Canvas c = medallion();
  for (int i = 0; i < 4; ++i) drawBox(c, 3, {0.5f, 0.23f + 0.18f * static_cast<float>(i)}, 0.085f);
  return c;
}

// The single box that takes its row: one box, the row swept away to both sides.
Canvas dotPowerUp() {
  Canvas c = medallion();
  const Rgba white = hex(0xFFFFFF, 0.95f);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = 0.5f + side * 0.17f, x1 = 0.5f + side * 0.34f;
    c.fill([=](Vec2 p) { return s::segment(p, {x0, 0.5f}, {x1, 0.5f}, 0.022f); }, white);
    c.fill(grow(poly({{x1 + side * 0.07f, 0.5f}, {x1 - side * 0.01f, 0.43f}, {x1 - side * 0.01f, 0.57f}}), 0.008f), white);
  }
  drawBox(c, 5, kMid, 0.13f);
  c.fill(sparkle({0.63f, 0.34f}, 0.07f), hex(0xFFF3B0));
  return c;
}

// The earthquake: a cracked floor and boxes falling onto it.
Canvas quakePowerUp() {
  Canvas c = medallion();
  const std::vector<Vec2> crack{{0.14f, 0.74f}, {0.30f, 0.68f}, {0.40f, 0.78f}, {0.52f, 0.66f},
                                {0.62f, 0.77f}, {0.74f, 0.67f}, {0.86f, 0.74f}};
  const Shape floorLine = [crack](Vec2 p) {
    float d = 1e9f;
    for (size_t i = 0; i + 1 < crack.size(); ++i) d = std::min(d, s::segment(p, crack[i], crack[i + 1], 0.028f));
    return d;
  };
  c.fill(floorLine, hex(0xFFD04D));
  const Rgba trail = hex(0xFFFFFF, 0.7f);
  const float xs[3] = {0.31f, 0.5f, 0.69f}, ys[3] = {0.50f, 0.36f, 0.50f};
  for (int i = 0; i < 3; ++i) {
    const float x = xs[i], y = ys[i];
    c.fill([=](Vec2 p) { return s::segment(p, {x, y - 0.2f}, {x, y - 0.12f}, 0.014f); }, trail);
    drawBox(c, i == 1 ? 1 : 6, {x, y}, 0.075f);
  }
  return c;
}

// The clear: an empty well with sparkles where the rows were.
Canvas clearPowerUp() {
  Canvas c = medallion();
  const Shape well = [](Vec2 p) {
    return std::max(s::roundBox(p, {0.5f, 0.53f}, {0.25f, 0.27f}, 0.05f), -s::roundBox(p, {0.5f, 0.49f}, {0.2f, 0.27f}, 0.03f));
  };
  c.fill(well, hex(0xD8E2FF));
  c.fill(sparkle({0.5f, 0.52f}, 0.17f), hex(0xFFF3B0));
  c.fill(sparkle({0.36f, 0.36f}, 0.08f), hex(0xFFFFFF));
  c.fill(sparkle({0.66f, 0.68f}, 0.07f), hex(0xFFFFFF));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <asset dir> <bold font file>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/ui";
  if (!ensureDir(dir)) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    return 1;
  }
  std::vector<std::pair<std::string, Canvas>> icons;
  icons.emplace_back("ses_acik.png", badgeIcon(speaker(), true, false));
  icons.emplace_back("ses_kapali.png", badgeIcon(speaker(), false, true));
  icons.emplace_back("muzik_acik.png", badgeIcon(musicNote(), true, false));
  icons.emplace_back("muzik_kapali.png", badgeIcon(musicNote(), false, true));
  // The control switch: on-screen buttons on, or off (swipes); plus the swipe sign.
  icons.emplace_back("kontrol_acik.png", badgeIcon(gamepad(), true, false));
  icons.emplace_back("kontrol_kapali.png", badgeIcon(gamepad(), false, true));
  icons.emplace_back("kaydirma.png", badgeIcon(swipe(), true, false));
  icons.emplace_back("duraklat.png", badgeIcon(pauseBars(), true, false));
  icons.emplace_back("ok_sol.png", badgeIcon(mirrorX(arrowRight()), true, false));
  icons.emplace_back("ok_sag.png", badgeIcon(arrowRight(), true, false));
  icons.emplace_back("dondur.png", badgeIcon(rotateArrow(), true, false));
  icons.emplace_back("indir.png", badgeIcon(dropArrow(), true, false));
  icons.emplace_back("geri.png", badgeIcon(backArrow(), true, false));
  icons.emplace_back("muzik_dugme.png", ringIcon(musicNote()));
  icons.emplace_back("kontrol_dugme.png", ringIcon(gamepad()));
  icons.emplace_back("saat.png", clockIcon());
  icons.emplace_back("seviye.png", levelIcon());
  icons.emplace_back("onizleme.png", previewFrame());
  icons.emplace_back("para.png", coinIcon());
  icons.emplace_back("yildiz.png", starIcon());
  icons.emplace_back("onayli.png", tickBox(true));
  icons.emplace_back("onaysiz.png", tickBox(false));
  icons.emplace_back("dil_aktif.png", languageFrame(true));
  icons.emplace_back("dil_pasif.png", languageFrame(false));
  // The shop: its button, the coins video ready or not, and the four power-ups.
  icons.emplace_back("dukkan.png", badgeIcon(shopCart(), true, false));
  icons.emplace_back("video_aktif.png", badgeIcon(playTriangle(), true, false));
  icons.emplace_back("video_pasif.png", badgeIcon(playTriangle(), false, false));
  icons.emplace_back("guc_cubuk.png", barPowerUp());
  icons.emplace_back("guc_nokta.png", dotPowerUp());
  icons.emplace_back("guc_deprem.png", quakePowerUp());
  icons.emplace_back("guc_temizle.png", clearPowerUp());
  bool fontOk = false;
  icons.emplace_back("logo.png", logo(argv[2], fontOk));
  if (!fontOk) {
    std::fprintf(stderr, "cannot read the font %s\n", argv[2]);
    return 1;
  }

  std::vector<std::string> names;
  for (const auto& [name, canvas] : icons) {
    if (!canvas.savePng(dir + "/" + name)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
    names.push_back(name);
  }
  if (!writeManifest(dir, names)) {
    std::fprintf(stderr, "cannot write the interface manifest\n");
    return 1;
  }
  std::printf("interface art: %zu pictures\n", names.size());
  return 0;
}
