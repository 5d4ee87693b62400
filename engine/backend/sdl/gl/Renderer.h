#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/DrawableAge.h"
#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/RenderPath.h"
#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/backend/sdl/gl/UiRenderer.h"

namespace eng::gl {

// The path for the current context: `asked` when given; otherwise Kept on a software
// rasteriser (outside the browser, whose canvas keeps nothing) and Plain everywhere else.
RenderPath choosePath(std::optional<RenderPath> asked);

// Draws the current scene: backdrop and 3D objects, then the interface, by the path chosen
// at init. Everything on the GPU is made from CPU-side data, so after a lost context `init`
// builds it all again.
class Renderer {
 public:
  ~Renderer();
  // Needs a current context. `samples` > 0 draws the plain path into a multisampled target
  // resolved into the window each frame (the kept path ignores it). False (with a log line)
  // when a shader does not build.
  bool init(GlFlavour flavour, int samples = 0, RenderPath path = RenderPath::Plain);
  void release();
  bool ready() const { return ready_; }
  void render(int width, int height, float time, std::optional<glm::vec2> mouse);
  RenderPath path() const { return kept_ ? RenderPath::Kept : RenderPath::Plain; }
  // Shows the frame where the window is given parts of a back buffer that is never swapped
  // (the kept path in a GLX window): only what changed goes to the window. False when the
  // caller swaps instead.
  bool present(int width, int height);
  // Whether frames reach the window through present() (no swap: nothing waits for vsync).
  bool presentsItself() const { return ready_ && kept_ && drawable_.copies(); }
  // After the swap, on the kept path: a software rasteriser runs behind the program and may
  // hold at most one frame besides the one being drawn, so neither its memory nor the
  // picture's delay grows without bound. A GPU's driver paces its own queue: nothing waits.
  void frameSubmitted();
  // Something else drew into the window (the advert screen): the next frame is drawn whole.
  void invalidate();
  // On the kept path: every frame drawn whole, the layer whole whenever it changes and the
  // translucent cache off (see WindowOptions).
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
  bool kept_ = false;
  bool wholeFrames_ = false;
  bool canInvalidate_ = false;  // glInvalidateFramebuffer is there (GL 4.3, ES 3.0)
  bool complete_ = false;  // every part's programs built, not only the backdrop's
  int frames_ = 0;
  int samples_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaW_ = 0, msaaH_ = 0, msaaSamples_ = 0;
  GLenum msaaFormat_ = GL_RGBA8;  // the window's own colour format (a resolve needs the same)
  // The kept path alone from here on (RendererKept.cpp).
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
  // The plain path's frame: cleared, drawn whole, resolved and invalidated.
  void renderPlain(int shown, std::optional<glm::vec2> mouse);
  // The kept path's frame: whole, or in parts over the last one's picture where the window
  // keeps it and little changed.
  void renderKept(int shown, std::optional<glm::vec2> mouse);
  // The kept path's set-up at init: its rectangles' storage, what the window keeps.
  void prepareKept();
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
