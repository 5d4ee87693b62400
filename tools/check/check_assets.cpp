// Checks on the made assets, run by ctest (assets.*). Each check reads the
// folder's manifest the way the game does and reports every problem it finds.
//
// usage: check_assets <sounds|textures|ui|fonts|flags> <asset dir> <cue texts> <flag codes> <flag status>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <stb_image.h>

#include "lib/Manifest.h"
#include "lib/OggFile.h"
#include "lib/WavFile.h"

using velnor::tools::readLines;

namespace {

// The include that game code uses for the flag code table.
const char* const kKodlar[] = {
#include "bayrak_kodlari.inc"
};

// Running count of problems. fail() raises it and main() turns it into the exit status.
int failures = 0;

// Reports and counts a problem but does not stop the check. A caller whose next steps need the bad
// data has to continue or return by itself.
void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

// An empty list is reported here and still returned, so a caller's loop over the names simply does
// not run.
std::vector<std::string> manifest(const std::string& dir) {
  const std::vector<std::string> names = readLines(dir + "/manifest.txt");
  if (names.empty()) fail(dir + "/manifest.txt is missing or empty");
  return names;
}

// A file that cannot be opened gives an empty vector, the same as an empty file. The licence and
// font checks rely on that to notice a missing file.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A decoded picture: rows from the top, four bytes (red, green, blue, alpha) per pixel, so pixel
// (x, y) starts at (y * w + x) * 4. A width of 0 means that loading failed.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  bool ok() const { return w > 0; }
};

Image loadPng(const std::string& path) {
  Image im;
  int comp = 0;
  // The last argument asks stb_image for four channels whatever the file holds, so the size
  // computed below is right for grey or RGB pictures too. comp receives the file's own channel
  // count and is not used.
  unsigned char* data = stbi_load(path.c_str(), &im.w, &im.h, &comp, 4);
  if (!data) {
    fail("cannot read picture " + path);
    // Zero the size whatever the decoder left in it, so that ok() answers false.
    im.w = im.h = 0;
    return im;
  }
  // The cast comes first so that the product is computed in size_t rather than int. The pixels are
  // copied because the decoder's buffer is freed on the next line.
  im.rgba.assign(data, data + static_cast<size_t>(im.w) * im.h * 4);
  stbi_image_free(data);
  return im;
}

// --- sounds ----------------------------------------------------------------------

void checkSounds(const std::string& assets, const std::string& cueFile) {
  const std::string dir = assets + "/sounds";
  const std::vector<std::string> cues = readLines(cueFile);
  if (cues.size() != 13) fail("expected the 13 cue texts of the sound table in " + cueFile);
  std::vector<std::string> clips, files;
  for (const std::string& file : manifest(dir)) {
    // A name needs at least one character before its four-character extension. The length test
    // also keeps size() - 4 from wrapping round on very short names.
    const std::string ext = file.size() < 5 ? std::string() : file.substr(file.size() - 4);
    if (ext != ".wav" && ext != ".ogg") {
      fail("sound manifest lists a file neither WAV nor Ogg Vorbis: " + file);
      continue;
    }
    // clips and files grow together, so clips[k] is files[k] without its extension. The second
    // loop depends on this pairing.
    clips.push_back(file.substr(0, file.size() - 4));
    files.push_back(file);
  }
  // Every cue text must pick exactly one clip, or the game plays the wrong one.
  for (const std::string& cue : cues) {
    // A cue matches as a substring anywhere in the clip name. A cue "top" with clips "top" and
    // "toplama" would give two hits and fail, and a cue without a clip gives none.
    std::vector<std::string> hits;
    for (const std::string& c : clips)
      if (c.find(cue) != std::string::npos) hits.push_back(c);
    if (hits.size() != 1) {
      std::string list;
      for (const auto& h : hits) list += " " + h;
      fail("cue text \"" + cue + "\" matches " + std::to_string(hits.size()) + " clips:" + list);
    }
  }
  int musicClips = 0;
  for (size_t k = 0; k < clips.size(); ++k) {
    const std::string& c = clips[k];
    const std::string& file = files[k];
    // The extension picks the decoder and the name decides whether the clip is music. A mismatch
    // is reported below, yet the file is still read by its extension, so its other faults show up
    // in the same run.
    const bool ogg = file.substr(file.size() - 4) == ".ogg";
    int contained = 0;
    // Adds 1 for each cue text found in this clip name. This is the reverse of the loop above:
    // there one cue is held against the clips, here one clip against the cues.
    for (const std::string& cue : cues) contained += c.find(cue) != std::string::npos;
    const bool music = c.find("muzik") != std::string::npos;
    velnor::tools::WavData w;
    std::string why;
    // The music is streamed compressed; the cues play from memory as they are.
    if (music != ogg) fail(file + (music ? ": the music must be Ogg Vorbis" : ": a cue must be a WAV file"));
    // && binds tighter than ?:, so the format tests belong to the WAV branch alone. They come
    // after readWav because it fills w. Format 1 is plain PCM in the WAV header.
    const bool read = ogg ? velnor::tools::readOgg(dir + "/" + file, w, why)
                          : velnor::tools::readWav(dir + "/" + file, w, why) && w.format == 1 && w.bits == 16 && !w.truncated;
    if (!read) {
      fail(file + (ogg ? " is not an Ogg Vorbis file" : " is not a 16-bit PCM WAV file"));
      continue;
    }
    if (w.rate != 44100) fail(file + " has rate " + std::to_string(w.rate));
    // Largest absolute sample. With no samples it stays 0, and the clip is reported as nearly
    // silent.
    float peak = 0;
    for (float s : w.first) peak = std::max(peak, std::fabs(s));
    if (peak < 0.1f) fail(file + " is nearly silent");
    if (peak > 0.999f) fail(file + " clips");
    if (music) {
      ++musicClips;
      if (contained != 0) fail("music clip " + c + " contains a cue text");
      if (w.seconds() < 60.0) fail("music clip " + c + " lasts only " + std::to_string(w.seconds()) + " s");
      // The loop must not jump where its end meets its start.
      std::vector<float> steps;
      for (size_t i = 1; i < w.first.size(); ++i) steps.push_back(std::fabs(w.first[i] - w.first[i - 1]));
      if (!steps.empty()) {
        // Puts the 99.9th percentile step in its sorted place without sorting the rest. With 99999
        // steps the index is 99899, leaving 99 steps that are as large or larger. The seam is thus
        // held against the big steps the music itself makes, not against a fixed limit. The order
        // of steps is lost, but it is not needed again.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float p999 = steps[steps.size() * 999 / 1000];
        const float seam = std::fabs(w.first.front() - w.first.back());
        if (seam > p999) fail("music loop seam jumps by " + std::to_string(seam));
      }
    } else {
      // Together with the one-hit rule above, this pairs cue texts and cue clips one to one: a
      // clip that no cue reaches fails here.
      if (contained != 1) fail("clip " + c + " contains " + std::to_string(contained) + " cue texts, expected 1");
      if (w.seconds() > 4.0) fail("cue clip " + c + " is longer than 4 s");
    }
  }
  // Only music clips that could be decoded were counted, so an unreadable one is reported a second
  // time here.
  if (musicClips != 1) fail("expected exactly one music clip (name with \"muzik\"), found " + std::to_string(musicClips));
}

// --- pictures ------------------------------------------------------------------------

struct Stats {
  double r = 0, g = 0, b = 0;
};

// Average of each channel on the 0 to 255 scale. Alpha is ignored, so transparent pixels count
// with whatever colour they store. The result does not depend on picture size, which lets a sprite
// be compared with a larger texture.
Stats meanColour(const Image& im) {
  Stats s;
  const double n = static_cast<double>(im.w) * im.h;
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    s.r += im.rgba[i] / n;
    s.g += im.rgba[i + 1] / n;
    s.b += im.rgba[i + 2] / n;
  }
  return s;
}

// Straight-line distance in RGB, from 0 to about 442 (black to white).
double distance(const Stats& a, const Stats& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Two-tone mask of the inner face on a 32x32 grid: cells brighter than the
// face's median. Boxes are told apart by pattern when these masks differ.
std::vector<bool> pattern(const Image& im) {
  constexpr int n = 32;
  std::vector<double> v(n * n, 0.0);
  // Scales with the picture: at 128 pixels wide the margin is 18, leaving an inner face of 92
  // pixels.
  const int m = im.w * 18 / 128;  // skip the bevel
  for (int y = m; y < im.h - m; ++y)
    for (int x = m; x < im.w - m; ++x) {
      const unsigned char* p = &im.rgba[(static_cast<size_t>(y) * im.w + x) * 4];
      // Maps inner pixels to cells 0..31. At width 128, x = 18 gives 0 and x = 109 gives 91 * 32 /
      // 92 = 31, so the index stays inside the grid.
      const int gx = (x - m) * n / (im.w - 2 * m), gy = (y - m) * n / (im.h - 2 * m);
      v[static_cast<size_t>(gy) * n + gx] += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    }
  // A copy, because nth_element reorders its input while v must keep its cells in grid order for
  // the mask.
  std::vector<double> sorted = v;
  std::nth_element(sorted.begin(), sorted.begin() + n * n / 2, sorted.end());
  const double median = sorted[n * n / 2];
  std::vector<bool> mask(v.size());
  // Strictly brighter, so cells equal to the median are false and a completely flat face gives an
  // all-false mask.
  for (size_t i = 0; i < v.size(); ++i) mask[i] = v[i] > median;
  return mask;
}

// Share of cells where two masks differ, counting a mask and its negative alike.
double patternDistance(const std::vector<bool>& a, const std::vector<bool>& b) {
  // Both masks must have the same, non-zero length. If 973 of 1024 cells differ, d is 0.95 and the
  // result 0.05, as the second mask is nearly the negative of the first. The result never exceeds
  // 0.5.
  size_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff += a[i] != b[i];
  const double d = static_cast<double>(diff) / a.size();
  return std::min(d, 1.0 - d);
}

void checkTextures(const std::string& assets) {
  const std::string texDir = assets + "/textures/kutu", spriteDir = assets + "/sprites/kutu";
  // The two manifests are paired by position: line k of one belongs to line k of the other.
  const std::vector<std::string> tex = manifest(texDir), sprites = manifest(spriteDir);
  if (tex.size() < 7) fail("only " + std::to_string(tex.size()) + " box textures, need at least 7");
  if (tex.size() != sprites.size()) fail("texture and sprite counts differ");
  std::vector<Stats> colours;
  std::vector<std::vector<bool>> patterns;
  for (size_t k = 0; k < tex.size(); ++k) {
    const Image t = loadPng(texDir + "/" + tex[k]);
    if (!t.ok()) continue;
    if (t.w != 128 || t.h != 128) fail(tex[k] + " is not 128x128");
    // Colour and pattern are added together, so an index means the same box in both lists. A
    // texture of the wrong size still takes part.
    colours.push_back(meanColour(t));
    patterns.push_back(pattern(t));
    if (k < sprites.size()) {
      const Image s = loadPng(spriteDir + "/" + sprites[k]);
      if (!s.ok()) continue;
      if (s.w != 64 || s.h != 64) fail(sprites[k] + " is not 64x64");
      // Sprite k is the preview of texture k: same look.
      if (distance(meanColour(s), colours.back()) > 6.0) fail("sprite " + sprites[k] + " does not match its texture");
    }
  }
  for (size_t a = 0; a < colours.size(); ++a)
    for (size_t b = a + 1; b < colours.size(); ++b) {
      // Each pair is tested once and must pass on colour and on pattern. Means of (200, 40, 40)
      // and (180, 60, 40) are about 28 apart and would fail the limit of 40.
      const double d = distance(colours[a], colours[b]);
      if (d < 40.0) fail(tex[a] + " and " + tex[b] + " have close mean colours (" + std::to_string(d) + ")");
      const double p = patternDistance(patterns[a], patterns[b]);
      // The same pattern in two colours scores near 0; our patterns are 0.15 or more apart.
      if (p < 0.1) fail(tex[a] + " and " + tex[b] + " have similar patterns (" + std::to_string(p) + ")");
    }
}

void checkUi(const std::string& assets) {
  const std::string dir = assets + "/ui";
  const std::vector<std::string> names = manifest(dir);
  for (const char* need : {"ses_acik.png", "ses_kapali.png", "muzik_acik.png", "muzik_kapali.png",
                           "kontrol_acik.png", "kontrol_kapali.png", "duraklat.png", "ok_sol.png",
                           "ok_sag.png", "dondur.png", "indir.png", "para.png", "yildiz.png", "geri.png",
                           "muzik_dugme.png", "kontrol_dugme.png", "saat.png", "seviye.png", "onizleme.png",
                           "logo.png", "dukkan.png", "video_aktif.png", "video_pasif.png", "guc_cubuk.png",
                           "guc_nokta.png", "guc_deprem.png", "guc_temizle.png"})
    if (std::find(names.begin(), names.end(), need) == names.end()) fail(std::string("ui lacks ") + need);
  // Covers the whole manifest, so a picture beyond the required names must meet the same size and
  // alpha rules.
  for (const std::string& n : names) {
    const Image im = loadPng(dir + "/" + n);
    if (!im.ok()) continue;
    const bool isLogo = n == "logo.png";
    if (im.w != (isLogo ? 512 : 128) || im.h != (isLogo ? 256 : 128)) fail(n + " has the wrong size");
    // Icons sit on other art: they need see-through corners and a solid body.
    int clear = 0, solid = 0;
    // Starts at byte 3 and steps by 4 to visit only alpha. Partly transparent pixels count as
    // neither clear nor solid.
    for (size_t i = 3; i < im.rgba.size(); i += 4) {
      clear += im.rgba[i] == 0;
      solid += im.rgba[i] == 255;
    }
    if (clear == 0 || solid == 0) fail(n + " has no transparent or no opaque pixels");
  }
}

void checkFonts(const std::string& assets) {
  const std::string dir = assets + "/fonts";
  const std::vector<std::string> names = manifest(dir);
  if (names.size() != 2) fail("expected the regular and bold fonts in the manifest");
  for (const std::string& n : names) {
    const std::vector<unsigned char> b = readFile(dir + "/" + n);
    // 00 01 00 00 is the version tag of a font with TrueType outlines; an OpenType font with CFF
    // outlines starts with "OTTO" and fails. The length is tested first so that a short or missing
    // file is not indexed.
    if (b.size() < 4 || !(b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0)) fail(n + " is not a TrueType font");
  }
  if (readFile(dir + "/LICENSE-DejaVu.txt").empty()) fail("the DejaVu licence is missing");
}

void checkFlags(const std::string& assets, const std::string& codesFile, const std::string& statusFile) {
  // The table starts with an empty code, so the list can match only if its blank first line is
  // kept as an entry.
  const std::vector<std::string> codes = readLines(codesFile, true);
  constexpr size_t kCount = std::size(kKodlar);
  if (kCount != 247) fail("bayrak_kodlari.inc has " + std::to_string(kCount) + " entries");
  if (codes.size() != kCount) fail("country_codes.txt and bayrak_kodlari.inc differ in length");
  for (size_t i = 0; i < std::min(codes.size(), kCount); ++i)
    if (codes[i] != kKodlar[i]) fail("entry " + std::to_string(i) + " differs between table and include");
  // Fixed points of the table: the empty code first, BI out of alphabetical order.
  const std::map<size_t, std::string> fixed{{0, ""}, {1, "AD"}, {36, "BI"}, {222, "TR"}, {229, "UK"}, {230, "US"}, {246, "ZV"}};
  for (const auto& [i, code] : fixed)
    if (i < kCount && code != kKodlar[i]) fail("entry " + std::to_string(i) + " is not \"" + code + "\"");

  const std::string dir = assets + "/zBayraklar";
  const std::vector<std::string> names = manifest(dir);
  if (names.size() != 247) fail("zBayraklar lists " + std::to_string(names.size()) + " pictures, expected 247");
  if (readFile(dir + "/LICENSE-flag-icons.txt").empty()) fail("the flag-icons licence is missing from zBayraklar");
  std::vector<Image> pics;
  for (const std::string& n : names) {
    // Adds an entry even when loading fails, so pics[i], names[i] and table entry i stay in step.
    pics.push_back(loadPng(dir + "/" + n));
    if (pics.back().ok() && (pics.back().w != 96 || pics.back().h != 72)) fail(n + " is not 96x72");
  }
  // The checks below use fixed positions up to 246, which exist only with the full list.
  if (pics.size() != 247) return;

  std::string source, neutralList;
  for (const std::string& line : readLines(statusFile)) {
    // rfind with position 0 is a starts-with test. The numbers 7 and 8 are the lengths of the two
    // prefixes and must change with them.
    if (line.rfind("source=", 0) == 0) source = line.substr(7);
    if (line.rfind("neutral=", 0) == 0) neutralList = line.substr(8);
  }
  const Image& neutral = pics[0];  // the empty code always has the neutral picture
  // Exact, pixel by pixel. The sizes are compared too, because 96x72 and 72x96 hold the same
  // number of bytes.
  auto same = [](const Image& a, const Image& b) { return a.w == b.w && a.h == b.h && a.rgba == b.rgba; };
  if (source == "neutral") {
    std::printf("note: flags were made without npm/rsvg-convert; all pictures are neutral\n");
    // In this mode no real flags are expected, so the function returns before the checks that need
    // them.
    for (size_t i = 0; i < pics.size(); ++i)
      if (!same(pics[i], neutral)) fail("picture " + names[i] + " should be neutral");
    return;
  }
  if (source.empty()) fail("no flag status in " + statusFile);
  for (size_t i : {size_t(222), size_t(229), size_t(230), size_t(1), size_t(56)})
    if (same(pics[i], neutral)) fail("the flag of " + std::string(kKodlar[i]) + " is the neutral picture");
  if (same(pics[222], pics[230]) || same(pics[229], pics[230])) fail("TR, UK and US flags are not distinct");
  // Turkey's flag is mostly red, the neutral one is grey.
  const Stats tr = meanColour(pics[222]);
  // These are means over the whole picture, so white parts raise green and blue as well: a white
  // share of 20% alone adds 51 to each.
  if (!(tr.r > 150 && tr.g < 90 && tr.b < 90)) fail("picture 222 does not look like the flag of Turkey");
  // Codes reported neutral really are, and nothing else is.
  std::vector<std::string> neutralCodes;
  // Splits at spaces. "AA BB" gives "AA" from 0 to 2, then "BB" from 3 to 5, where min() turns a
  // failed find into the end of the text. Doubled spaces make end equal from and are skipped.
  for (size_t from = 0; from < neutralList.size();) {
    const size_t end = std::min(neutralList.find(' ', from), neutralList.size());
    if (end > from) neutralCodes.push_back(neutralList.substr(from, end - from));
    from = end + 1;
  }
  // Starts at 1 because picture 0 is the neutral one itself. The comparison fails both ways: a
  // listed code with a flag of its own, and an unlisted code showing the neutral picture.
  for (size_t i = 1; i < pics.size(); ++i) {
    const bool listed = std::find(neutralCodes.begin(), neutralCodes.end(), kKodlar[i]) != neutralCodes.end();
    if (listed != same(pics[i], neutral))
      fail(std::string("code ") + kKodlar[i] + (listed ? " is listed neutral but has a flag" : " shows the neutral picture"));
  }
  std::printf("flags from %s; neutral: (empty) %s\n", source.c_str(), neutralList.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The five arguments are required for each check, even one that does not use the last three.
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <sounds|textures|ui|fonts|flags> <asset dir> <cue texts> <flag codes> <flag status>\n", argv[0]);
    return 2;
  }
  const std::string what = argv[1], assets = argv[2];
  if (what == "sounds") checkSounds(assets, argv[3]);
  else if (what == "textures") checkTextures(assets);
  else if (what == "ui") checkUi(assets);
  else if (what == "fonts") checkFonts(assets);
  else if (what == "flags") checkFlags(assets, argv[4], argv[5]);
  else {
    std::fprintf(stderr, "unknown check %s\n", what.c_str());
    return 2;
  }
  if (failures == 0) std::printf("%s: ok\n", what.c_str());
  // Exit status: 0 when the check passed, 1 when it found problems, 2 above for wrong usage.
  return failures == 0 ? 0 : 1;
}
