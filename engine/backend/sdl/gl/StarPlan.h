#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// For the kept path's frames drawn in parts (see KeptScene): where each of the backdrop's
// stars lies on the screen, which of them the board hides whole, and which the parts and the
// refresh of the others draw. The stars twinkle in every frame, so each frame draws them all.
class StarPlan {
 public:
  // `at`: each star's centre (0..1 of the screen) and half size (pixels); `shows`: whether it
  // shows at all. The rectangles follow the screen's size.
  void place(const glm::vec3* at, const bool* shows, int count, int width, int height);
  // Which stars the board hides whole, from the layer just drawn (bound for reading, its
  // pixel 0, 0 the screen's x0, y0) within `board`: a star whose every pixel the board covers
  // (alpha 1) adds nothing to the picture.
  void findHidden(const PixelRect& board, int x0, int y0);
  // Grows the parts so that each star lies in one or in none.
  void cover(std::vector<PixelRect>& parts) const;
  // Which stars each part draws, and which the refresh does, as ranges of indices into the
  // star field (uploaded into the element buffer of the vertex array bound): range 0 the
  // refresh's, range k + 1 part k's.
  void plan(const std::vector<PixelRect>& parts);
  const std::pair<size_t, size_t>& range(int k) const { return ranges_[static_cast<size_t>(k)]; }
  // The stars' quads (empty for a star too low to show), and whether each shows and is not
  // under the board.
  const std::vector<PixelRect>& rects() const { return rects_; }
  bool live(size_t i) const { return live_[i] != 0; }
  // The quads of the stars the refresh draws.
  const std::vector<PixelRect>& refreshed() const { return refreshed_; }

 private:
  std::vector<PixelRect> rects_, refreshed_;
  std::vector<uint8_t> shows_, live_;
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<uint16_t> indices_;
  std::vector<std::pair<size_t, size_t>> ranges_;  // first index, count
};

}  // namespace eng::gl
