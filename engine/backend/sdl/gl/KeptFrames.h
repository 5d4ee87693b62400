#pragma once
#include <array>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/DrawableAge.h"
#include "engine/backend/sdl/gl/KeptScene.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/UiRenderer.h"

namespace eng::gl {

// The kept path's frames (see RenderPath), which only a software rasteriser draws: where the
// window keeps its picture (or a back buffer that is never swapped keeps it for the window)
// and little changed, a frame is drawn in parts over the last one, only where it changed;
// otherwise whole, with no clear (the backdrop covers every pixel).
class KeptFrames {
 public:
  // Needs a current context: asks what the window keeps.
  KeptFrames(RenderContext& ctx, KeptScene& scene, UiRenderer& ui);
  ~KeptFrames() { release(); }
  KeptFrames(const KeptFrames&) = delete;
  KeptFrames& operator=(const KeptFrames&) = delete;
  void release();
  // Every frame drawn whole (the reference for tests).
  void setWholeFrames(bool on) { wholeFrames_ = on; }
  void render(int shown, std::optional<glm::vec2> mouse);
  // Whether frames reach the window through present() (no swap).
  bool presents() const { return drawable_.copies(); }
  void present(int width, int height) const { drawable_.copy(shown_, showWhole_, width, height); }
  // After the swap: a software rasteriser runs behind the program and may hold at most one
  // frame besides the one being drawn, so neither its memory nor the picture's delay grows
  // without bound.
  void frameSubmitted();
  // Something else drew into the window: the next frame is drawn whole.
  void invalidate();

 private:
  // A frame over the last one's picture: the rectangles of redraw_, each from the backdrop up,
  // and the twinkling stars outside them. `depthKept`: the swap keeps the depth buffer.
  void drawInParts(bool depthKept);

  RenderContext& ctx_;
  KeptScene& scene_;
  UiRenderer& ui_;
  bool wholeFrames_ = false;
  GLsync inFlight_ = nullptr;
  Drawable drawable_;  // what the window keeps of its picture through a swap
  // The damage of the last frames, for a drawable that holds an older picture than the last.
  static constexpr int kHistory = 3;
  struct History {
    bool whole = true;
    std::vector<PixelRect> rects;
  };
  std::array<History, kHistory> history_;
  int historyAt_ = 0;
  int lastW_ = 0, lastH_ = 0;
  std::vector<PixelRect> damage_, redraw_, marks_;
  std::vector<PixelRect> shown_;  // what present() copies to the window, unless the whole
  bool showWhole_ = true;
};

}  // namespace eng::gl
