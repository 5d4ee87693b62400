/*
 * Sorts the stars of each frame between the redrawn parts and a refresh of the rest, and uploads
 * the indices for both. Placing gives the rectangles, and reading the board's layer then clears
 * the live flag of stars it covers. Parts have to be grown before planning, since a live star that
 * a part only cuts would land in both the refresh and that part.
 */
#include "engine/backend/sdl/gl/StarPlan.h"

#include <algorithm>

namespace eng::gl {

void StarPlan::place(const glm::vec3* at, const bool* shows, int count, int width, int height) {
  // With size and count unchanged, new centres or show flags are not taken up.
  if (w_ == width && h_ == height && rects_.size() == static_cast<size_t>(count)) return;
  w_ = width, h_ = height;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Only the first placing seeds the live flags; after a resize they stand until findHidden runs
  // again.
  const bool first = rects_.empty();
  rects_.resize(static_cast<size_t>(count));
  shows_.resize(rects_.size());
  if (first) live_.assign(rects_.size(), 0);
  for (size_t i = 0; i < rects_.size(); ++i) {
    const glm::vec3& c = at[i];
    shows_[i] = shows[i] ? 1 : 0;
    if (first) live_[i] = shows_[i];
    rects_[i] = shows[i] ? PixelRect::around(c.x * w - c.z, c.y * h - c.z, c.x * w + c.z, c.y * h + c.z, 1, width, height) : PixelRect{};
  }
}

void StarPlan::findHidden(const PixelRect& board, int x0, int y0) {
  // Read back once a rebuild, which waits for the layer anyway.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (size_t i = 0; i < rects_.size(); ++i) {
    const PixelRect& r = rects_[i];
    live_[i] = shows_[i];
    // Stars not wholly within the board stay live without a read, as some of their pixels lie
    // outside it.
    if (!shows_[i] || r.empty() || !(r.x0 >= board.x0 && r.y0 >= board.y0 && r.x1 <= board.x1 && r.y1 <= board.y1)) continue;
    pixels_.resize(static_cast<size_t>(r.area()) * 4);
    glReadPixels(r.x0 - x0, r.y0 - y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    bool covered = true;
    for (size_t k = 3; k < pixels_.size() && covered; k += 4) covered = pixels_[k] == 255;
    live_[i] = !covered;
  }
}

void StarPlan::cover(std::vector<PixelRect>& parts) const {
  // A star a part reaches into but does not hold grows the part, which may then reach others.
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (!live_[i]) continue;
      const PixelRect& r = rects_[i];
      bool reached = false, held = false;
      for (const PixelRect& p : parts) {
        reached = reached || p.intersects(r);
        held = held || (r.x0 >= p.x0 && r.y0 >= p.y0 && r.x1 <= p.x1 && r.y1 <= p.y1);
      }
      // One part must hold the star alone; two that share it do not count. The loop ends after a
      // pass that adds nothing.
      if (reached && !held) {
        parts.push_back(r);
        grown = true;
      }
    }
    if (grown) mergeRects(parts);
  }
}

void StarPlan::plan(const std::vector<PixelRect>& parts) {
  // One upload a frame: the stars to refresh (every one that shows), then each part's.
  indices_.clear();
  ranges_.clear();
  auto add = [this](size_t star) {
    // Each star owns six consecutive indices, which fit 16 bits up to star 10921.
    for (int k = 0; k < 6; ++k) indices_.push_back(static_cast<uint16_t>(star * 6 + static_cast<size_t>(k)));
  };
  auto range = [this](size_t from) { ranges_.push_back({from, indices_.size() - from}); };
  // A star inside a part is drawn there: the refresh takes the others.
  auto inPart = [&parts](const PixelRect& r) {
    return std::any_of(parts.begin(), parts.end(),
                       [&r](const PixelRect& p) { return r.x0 >= p.x0 && r.y0 >= p.y0 && r.x1 <= p.x1 && r.y1 <= p.y1; });
  };
  // With stars 0 to 2 live and one part around star 1, the refresh gets indices 0 to 5 and 12 to
  // 17, range {0, 12}, and the part gets {12, 6}.
  size_t from = 0;
  refreshed_.clear();
  for (size_t i = 0; i < rects_.size(); ++i)
    if (live_[i] && !inPart(rects_[i])) {
      add(i);
      refreshed_.push_back(rects_[i]);
    }
  range(from);
  for (const PixelRect& part : parts) {
    from = indices_.size();
    for (size_t i = 0; i < rects_.size(); ++i)
      if (live_[i] && rects_[i].intersects(part)) add(i);
    range(from);
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(indices_.size(), 1) * sizeof(uint16_t)),
               indices_.data(), GL_STREAM_DRAW);
}

}  // namespace eng::gl
