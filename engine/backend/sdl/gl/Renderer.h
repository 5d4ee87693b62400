#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/DrawableAge.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/backend/sdl/gl/UiRenderer.h"

namespace eng::gl {

// Draws the current scene: backdrop and 3D objects, then the interface. Where the window
// keeps its picture from frame to frame (it says so: see Drawable), a frame that changes
// little is drawn over the last one, only in the rectangles that changed, each from the
// backdrop up under a scissor. Everything on the GPU is made from CPU-side data, so after a
// lost context `init` builds it all again.
class Renderer {
 public:
  ~Renderer();
  // Needs a current context. `samples` > 0 draws into a multisampled target resolved into
  // the window each frame. False (with a log line) when a shader does not build.
  bool init(GlFlavour flavour, int samples = 0);
  void release();
  bool ready() const { return ready_; }
  void render(int width, int height, float time, std::optional<glm::vec2> mouse);
  // After the swap: a driver that queues frames (a software rasteriser runs behind the
  // program) may hold at most one frame besides the one being drawn, so neither its memory
  // nor the picture's delay grows without bound.
  void frameSubmitted();
  // Something else drew into the window (the advert screen): the next frame is drawn whole.
  void invalidate();
  // Every frame drawn whole, and the layer whole whenever it changes (see WindowOptions).
  void setWholeFrames(bool on) {
    wholeFrames_ = on;
    scene_.setWholeLayer(on);
  }
  // The frame's shared caches (the advert screen draws its texts through them).
  RenderContext& context() { return ctx_; }
  // Draw calls of the last frame rendered.
  const FrameDraws& draws() const { return ctx_.draws; }

 private:
  RenderContext ctx_;
  SceneRenderer scene_;
  UiRenderer ui_;
  bool ready_ = false;
  bool wholeFrames_ = false;
  bool complete_ = false;  // every part's programs built, not only the backdrop's
  int frames_ = 0;
  int samples_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaW_ = 0, msaaH_ = 0;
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
  // A frame over the last one's picture: the rectangles of redraw_, each from the backdrop up,
  // and the twinkling stars outside them. `depthKept`: the swap keeps the depth buffer.
  void drawInParts(bool depthKept);
  void releaseMsaa();
  // Binds the multisampled target at this size, made or remade as needed; false without one.
  bool bindMsaa(int width, int height);
};

// Writes the drawable as an opaque PNG; false when the file can't be written.
bool saveScreenshot(const std::string& path, int width, int height);

}  // namespace eng::gl
