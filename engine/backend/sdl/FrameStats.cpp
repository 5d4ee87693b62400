/*
 * Turns the per-frame lists and whole-run figures of a benchmark into two blocks of text. Both
 * reports take their medians from percentile(), which sorts its own copy, so the lists stay in
 * frame order. steadyReport() grows its text through appendf(), as some of its lines depend on
 * what was measured.
 */
#include "engine/backend/sdl/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace eng::sdl {

namespace {

// Appends printf-style text; the attribute lets the compilers check each format against its values.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    const size_t at = out.size();
    // One character more than the text, for the terminator vsnprintf writes; the last resize cuts
    // it off.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

}  // namespace

double FrameStats::percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Five samples at p 50 give 2.5, so rank 3 and v[2]; ten at p 99 give rank 10, the largest.
  auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  // p = 0 gives rank 0, and rank - 1 would wrap around.
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
}

std::string FrameStats::report(int width, int height) const {
  std::vector<double> total(updateMs.size());
  // Summed frame by frame, as medians do not add up: updates 1, 2, 9 and renders 9, 1, 1 have
  // medians 2 and 1, but their totals 10, 3, 10 have median 10.
  for (size_t i = 0; i < total.size() && i < renderMs.size(); ++i) total[i] = updateMs[i] + renderMs[i];
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "frames %zu at %dx%d\n"
                "update  median %7.3f ms   p99 %7.3f ms\n"
                "render  median %7.3f ms   p99 %7.3f ms\n"
                "total   median %7.3f ms   p99 %7.3f ms",
                updateMs.size(), width, height, percentile(updateMs, 50), percentile(updateMs, 99), percentile(renderMs, 50),
                percentile(renderMs, 99), percentile(total, 50), percentile(total, 99));
  return buf;
}

std::string FrameStats::steadyReport() const {
  auto median = [](const std::vector<int>& v) {
    std::vector<double> d(v.begin(), v.end());
    return percentile(d, 50);
  };
  // With no steady frames the divisor is 1, not 0.
  const double n = steadyFrames > 0 ? steadyFrames : 1;
  std::string out;
  appendf(out,
          "steady frames %d\n"
          "CPU a frame        %8.3f ms (whole process, every thread)\n"
          "frames per second  %8.2f\n"
          "draw calls a frame %8.0f (3D meshes %.0f, interface %.0f)\n",
          steadyFrames, cpuSeconds * 1000.0 / n, wallSeconds > 0 ? (steadyFrames - 1) / wallSeconds : 0.0, median(draws),
          median(sceneDraws), median(uiDraws));
  // A region count of 0 stands for a frame drawn whole.
  const auto whole = std::count(regions.begin(), regions.end(), 0);
  appendf(out,
          "pixels drawn a frame %6.1f %% of the screen (%.0f rectangles; the stars aside), %.1f %% of frames whole\n",
          median(pixels) * 100.0 / std::max(screenPixels, 1), median(regions),
          regions.empty() ? 0.0 : 100.0 * static_cast<double>(whole) / static_cast<double>(regions.size()));
  if (allocsTotal >= 0)
    appendf(out, "allocations a frame %7.2f ours (C++ new), %.2f in total (malloc family)\n", allocsOurs / n,
            allocsTotal / n);
  else
    appendf(out, "allocations a frame    (run through scripts/bench.sh to count them)\n");
  if (launchToFirstFrameMs >= 0) appendf(out, "launch -> first frame %6.1f ms\n", launchToFirstFrameMs);
  if (anonymousMb >= 0) appendf(out, "anonymous memory   %8.1f MB", anonymousMb);
  return out;
}

}  // namespace eng::sdl
