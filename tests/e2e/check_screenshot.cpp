// Checks a screenshot of the game against regions of its layout.
//   check_screenshot FILE CHECK...
// A CHECK is KIND:X0,Y0,X1,Y1[:LIMIT] with the region in fractions of the picture, origin at
// the top-left (as in an image viewer). Kinds:
//   boxes  at least LIMIT (default 0.2) of the pixels are saturated and bright (box faces)
//   filled at least LIMIT (default 0.05) of the pixels stand out from the dark backdrop
//   text   at least LIMIT (default 25) glyph-bright pixels, with dark pixels round them
//   empty  at most LIMIT (default 0.01) of the pixels are saturated and bright
// Prints one line per check; exits 1 when any fails, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PngImage.h"

namespace {

bool boxLike(const e2e::Rgb& p) { return p.value() > 110 && p.saturation() > 0.35f; }
bool standsOut(const e2e::Rgb& p) { return p.value() > 120; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: check_screenshot FILE KIND:X0,Y0,X1,Y1[:LIMIT]...\n");
    return 2;
  }
  e2e::PngImage img;
  if (!img.load(argv[1])) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  int failed = 0;
  for (int a = 2; a < argc; ++a) {
    std::string arg = argv[a];
    auto colon = arg.find(':');
    float x0, y0, x1, y1, limit = -1;
    if (colon == std::string::npos ||
        std::sscanf(arg.c_str() + colon + 1, "%f,%f,%f,%f:%f", &x0, &y0, &x1, &y1, &limit) < 4 || x1 <= x0 || y1 <= y0) {
      std::fprintf(stderr, "bad check '%s'\n", arg.c_str());
      return 2;
    }
    std::string kind = arg.substr(0, colon);
    int px0 = static_cast<int>(x0 * img.width()), px1 = static_cast<int>(x1 * img.width());
    // Rows counted from the top here, from the bottom in the picture's accessor.
    int py0 = static_cast<int>((1 - y1) * img.height()), py1 = static_cast<int>((1 - y0) * img.height());
    long total = 0, box = 0, out = 0, bright = 0, dark = 0;
    for (int y = py0; y < py1; ++y)
      for (int x = px0; x < px1; ++x) {
        e2e::Rgb p = img.at(x, y);
        ++total;
        box += boxLike(p);
        out += standsOut(p);
        bright += p.luminance() > 200;
        dark += p.luminance() < 80;
      }
    bool ok;
    double measured;
    if (kind == "boxes") {
      if (limit < 0) limit = 0.2f;
      measured = static_cast<double>(box) / static_cast<double>(total);
      ok = measured >= limit;
    } else if (kind == "filled") {
      if (limit < 0) limit = 0.05f;
      measured = static_cast<double>(out) / static_cast<double>(total);
      ok = measured >= limit;
    } else if (kind == "text") {
      if (limit < 0) limit = 25;
      measured = static_cast<double>(bright);
      ok = measured >= limit && dark > bright;
    } else if (kind == "empty") {
      if (limit < 0) limit = 0.01f;
      measured = static_cast<double>(box) / static_cast<double>(total);
      ok = measured <= limit;
    } else {
      std::fprintf(stderr, "unknown kind '%s'\n", kind.c_str());
      return 2;
    }
    std::printf("%-6s %s  measured %.4g  limit %.4g  %s\n", kind.c_str(), arg.c_str() + colon + 1, measured,
                static_cast<double>(limit), ok ? "ok" : "FAILED");
    failed += !ok;
  }
  return failed ? 1 : 0;
}
