/*
 * Copies the framebuffer pixels under each star's rectangle into one tiled texture and keeps the
 * offsets that lead back to them. A capture sizes the tiles, reads each rectangle into its own
 * tile in memory, uploads the whole and notes the screen size and colour that later checks
 * compare. Texture and offsets belong to the same capture.
 */
#include "engine/backend/sdl/gl/StarBackdrop.h"

#include <algorithm>

namespace eng::gl {

void StarBackdrop::release() {
  if (texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
  w_ = h_ = 0;
}

void StarBackdrop::capture(const std::vector<PixelRect>& rects, int width, int height, const glm::vec4& clear) {
  // Square tiles as large as the largest quad, kColumns of them a row.
  int tile = 1;
  for (const PixelRect& r : rects) tile = std::max({tile, r.x1 - r.x0, r.y1 - r.y0});
  const int n = static_cast<int>(rects.size());
  // Rows round up, with at least one: 17 stars with 9 pixel tiles make 144 by 18.
  const int atlasW = kColumns * tile, atlasH = std::max((n + kColumns - 1) / kColumns, 1) * tile;
  pixels_.assign(static_cast<size_t>(atlasW) * static_cast<size_t>(atlasH) * 4, 0);
  offsets_.assign(static_cast<size_t>(n) * 2, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, atlasW);
  for (int i = 0; i < n; ++i) {
    const PixelRect& r = rects[static_cast<size_t>(i)];
    if (r.empty()) continue;
    const int tx = (i % kColumns) * tile, ty = (i / kColumns) * tile;
    // Star 17 with 9 pixel tiles and x0 at 100 gets -91, so screen pixel 100 is found at texel 9.
    offsets_[static_cast<size_t>(i) * 2] = tx - r.x0;
    offsets_[static_cast<size_t>(i) * 2 + 1] = ty - r.y0;
    glReadPixels(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels_.data() + (static_cast<size_t>(ty) * static_cast<size_t>(atlasW) + static_cast<size_t>(tx)) * 4);
  }
  // Pack state outlives this call, and StarPlan::findHidden reads tightly packed rows without
  // setting the row length.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasW, atlasH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The picture's way through memory is done with: only the texture stays.
  pixels_ = {};
  w_ = width, h_ = height;
  clear_ = clear;
}

}  // namespace eng::gl
