#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/RenderPath.h"
#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/backend/sdl/gl/UiRenderer.h"

namespace eng::gl {

// The path for the current context: `asked` when given; otherwise Kept on a software
// rasteriser (outside the browser, whose canvas keeps nothing) and Plain everywhere else.
RenderPath choosePath(std::optional<RenderPath> asked);

class KeptFrames;
class KeptScene;

// Draws the current scene: backdrop and 3D objects, then the interface, by the path chosen
// at init. On a GPU and in the browser that is the plain path: SceneRenderer and UiRenderer
// over a cleared (multisampled) target, nothing kept. On a software rasteriser it is the kept
// path: KeptScene and KeptFrames, made in init only then. Everything on the GPU is made from
// CPU-side data, so after a lost context `init` builds it all again.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  // Needs a current context. `samples` > 0 draws the plain path into a multisampled target
  // resolved into the window each frame (the kept path ignores it). False (with a log line)
  // when a shader does not build.
  bool init(GlFlavour flavour, int samples = 0, RenderPath path = RenderPath::Plain);
  void release();
  bool ready() const { return ready_; }
  void render(int width, int height, float time, std::optional<glm::vec2> mouse);
  RenderPath path() const { return path_; }
  // Shows the frame where the window is given parts of a back buffer that is never swapped
  // (the kept path in a GLX window): only what changed goes to the window. False when the
  // caller swaps instead.
  bool present(int width, int height);
  // Whether frames reach the window through present() (no swap: nothing waits for vsync).
  bool presentsItself() const;
  // After the swap, on the kept path: a software rasteriser runs behind the program and may
  // hold at most one frame besides the one being drawn, so neither its memory nor the
  // picture's delay grows without bound. A GPU's driver paces its own queue: nothing waits.
  void frameSubmitted();
  // Something else drew into the window (the advert screen): the next frame is drawn whole.
  void invalidate();
  // On the kept path: every frame drawn whole, the layer whole whenever it changes and the
  // translucent cache off (see WindowOptions).
  void setWholeFrames(bool on);
  // The frame's shared caches (the advert screen draws its texts through them).
  RenderContext& context() { return ctx_; }
  // Draw calls of the last frame rendered.
  const FrameDraws& draws() const { return ctx_.draws; }

 private:
  RenderContext ctx_;
  // A KeptScene on the kept path, whose frames keptScene_ and kept_ then draw.
  std::unique_ptr<SceneRenderer> scene_;
  KeptScene* keptScene_ = nullptr;
  std::unique_ptr<KeptFrames> kept_;
  UiRenderer ui_;
  RenderPath path_ = RenderPath::Plain;
  bool ready_ = false;
  bool wholeFrames_ = false;
  bool canInvalidate_ = false;  // glInvalidateFramebuffer is there (GL 4.3, ES 3.0)
  bool complete_ = false;  // every part's programs built, not only the backdrop's
  int frames_ = 0;
  int samples_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaW_ = 0, msaaH_ = 0, msaaSamples_ = 0;
  GLenum msaaFormat_ = GL_RGBA8;  // the window's own colour format (a resolve needs the same)
  // The plain path's frame: cleared, drawn whole, resolved and invalidated.
  void renderPlain(int shown, std::optional<glm::vec2> mouse);
  void releaseMsaa();
  // Binds the multisampled target at this size, made or remade as needed; false without one.
  bool bindMsaa(int width, int height);
};

// Writes the drawable as an opaque PNG; false when the file can't be written.
bool saveScreenshot(const std::string& path, int width, int height);

}  // namespace eng::gl
