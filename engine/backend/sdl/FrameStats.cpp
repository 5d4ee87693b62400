/*
 * Turns the update and render times gathered per frame into medians and 99th percentiles for a
 * text report.
 */
#include "engine/backend/sdl/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng::sdl {

// The list comes by value, so sorting leaves the caller's samples in frame order. With 10 samples,
// p = 99 gives rank ceil(9.9) = 10, the largest.
double FrameStats::percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
}

std::string FrameStats::report(int width, int height) const {
  // Summed frame by frame, since percentiles of the two parts don't add up.
  std::vector<double> total(updateMs.size());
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

}  // namespace eng::sdl
