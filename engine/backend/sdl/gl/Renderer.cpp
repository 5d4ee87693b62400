#include "engine/backend/sdl/gl/Renderer.h"

#include <algorithm>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/backend/sdl/gl/KeptFrames.h"
#include "engine/backend/sdl/gl/KeptScene.h"
#include "engine/core/Log.h"

namespace eng::gl {

namespace {
int nextGeneration() {
  static int g = 0;
  return ++g;
}
}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() { release(); }

RenderPath choosePath(std::optional<RenderPath> asked) {
  if (asked) return *asked;
  // The browser's canvas keeps nothing between frames, and a GPU pays little for a pixel: only
  // a software rasteriser gains by keeping what stands still.
#ifdef __EMSCRIPTEN__
  return RenderPath::Plain;
#else
  return softwareRenderer() ? RenderPath::Kept : RenderPath::Plain;
#endif
}

bool Renderer::init(GlFlavour flavour, int samples, RenderPath path) {
  release();
  // The window's buffers cleared and flushed first: a software rasteriser's threads touch
  // their memory for the first time (one page fault a page, all threads at once) while the
  // programs below compile, instead of in the first frame.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFlush();
  ctx_.flavour = flavour;
  path_ = path;
  samples_ = path == RenderPath::Kept ? 0 : samples;
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  canInvalidate_ = flavour == GlFlavour::Es30 || major * 10 + minor >= 43 || hasGlExtension("GL_ARB_invalidate_subdata");
  {
    // The resolve blits into the window, and ES 3.0 blits a multisampled target only into
    // one of its own format: an EGL config or canvas without alpha is RGB8 (or RGB565).
    GLint red = 8, alpha = 8;
    const GLenum back = flavour == GlFlavour::Es30 ? GL_BACK : GL_BACK_LEFT;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, back, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, back, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    clearGlErrors();
    msaaFormat_ = alpha > 0 ? GL_RGBA8 : red <= 5 ? GL_RGB565 : GL_RGB8;
  }
  // The one place the kept path's machinery is made.
  if (path == RenderPath::Kept) {
    auto scene = std::make_unique<KeptScene>();
    scene->setWholeLayer(wholeFrames_);
    kept_ = std::make_unique<KeptFrames>(ctx_, *scene, ui_);
    kept_->setWholeFrames(wholeFrames_);
    keptScene_ = scene.get();
    scene_ = std::move(scene);
  } else {
    scene_ = std::make_unique<SceneRenderer>();
  }
  // The interface's batches are joined on the plain path; the kept path redraws them in parts.
  ui_.setJoinBatches(path != RenderPath::Kept);
  ctx_.textures.begin(nextGeneration());
  ctx_.texts.begin();
  // The programs of the backdrop alone: the rest before the first frame that draws more.
  ready_ = scene_->init(ctx_);
  complete_ = false;
  if (!ready_) release();
  return ready_;
}

void Renderer::release() {
  // Every part frees only what it holds, so this is safe twice and after a failed init.
  if (scene_) scene_->release();
  if (kept_) kept_->release();
  kept_.reset();
  keptScene_ = nullptr;
  scene_.reset();
  ui_.release();
  ctx_.texts.release();
  ctx_.textures.release();
  releaseMsaa();
  ready_ = false;
}

void Renderer::setWholeFrames(bool on) {
  wholeFrames_ = on;
  if (keptScene_) keptScene_->setWholeLayer(on);
  if (kept_) kept_->setWholeFrames(on);
}

bool Renderer::presentsItself() const { return ready_ && kept_ && kept_->presents(); }

bool Renderer::present(int width, int height) {
  if (!presentsItself()) return false;
  kept_->present(width, height);
  return true;
}

void Renderer::frameSubmitted() {
  if (ready_ && kept_) kept_->frameSubmitted();
}

void Renderer::invalidate() {
  if (kept_) kept_->invalidate();
}

void Renderer::releaseMsaa() {
  if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
  if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
  if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
  msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
  msaaW_ = msaaH_ = 0;
}

bool Renderer::bindMsaa(int width, int height) {
  if (samples_ <= 0) return false;
  if (msaaFbo_ && (msaaW_ != width || msaaH_ != height)) releaseMsaa();
  if (!msaaFbo_) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    GLsizei n = std::min<GLsizei>(samples_, std::max(most, 0));
    if (n <= 0) {
      samples_ = 0;
      return false;
    }
    glGenFramebuffers(1, &msaaFbo_);
    glGenRenderbuffers(1, &msaaColor_);
    glGenRenderbuffers(1, &msaaDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, msaaFormat_, width, height);
    msaaSamples_ = n;
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log("no multisampled target on this driver: drawing without multisampling");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      releaseMsaa();
      samples_ = 0;
      return false;
    }
    msaaW_ = width;
    msaaH_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
  return true;
}

void Renderer::render(int width, int height, float time, std::optional<glm::vec2> mouse) {
  if (!ready_) return;
  ctx_.width = width;
  ctx_.height = height;
  ctx_.time = time;
  const bool msaa = bindMsaa(width, height);
  ctx_.target = msaa ? msaaFbo_ : 0;
  ctx_.multisampled = msaa;
  ctx_.draws = {};
  ctx_.draws.samples = msaa ? msaaSamples_ : 0;
  glViewport(0, 0, width, height);
  // The first frames of a run bring their programs in a part at a time: a software rasteriser
  // builds the code for each program and state at its first draw, and caches none for its
  // copies. The window shows its backdrop's gradient at once, everything from the second
  // frame (on the kept path the layer's meshes drawn straight), and through the layer from
  // the third. No frame shows anything the full one would not: parts are only missing.
  const int shown = frames_;
  if (shown > 0 && !complete_) {
    if (!scene_->complete(ctx_) || !ui_.init(ctx_)) {
      log("the renderer could not be set up");
      release();
      return;
    }
    complete_ = true;
  }
  if (kept_)
    kept_->render(shown, mouse);
  else
    renderPlain(shown, mouse);
  ctx_.texts.endFrame();
  if (++frames_ % 120 == 0) ctx_.textures.sweep();
}

void Renderer::renderPlain(int shown, std::optional<glm::vec2> mouse) {
  // A tiled GPU loads nothing of the last frame into its tiles after a clear, and writes
  // back neither depth nor samples once they are invalidated.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ctx_.depthCleared = true;
  scene_->prepare(ctx_, shown == 0);
  if (shown > 0) ui_.prepare(ctx_, mouse);
  scene_->draw(ctx_);
  // No depth clear between: the interface draws without a depth test.
  if (shown > 0) ui_.draw(ctx_);
  ctx_.draws.pixels = static_cast<long>(ctx_.width) * ctx_.height;
  const int w = ctx_.width, h = ctx_.height;
  if (ctx_.multisampled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    if (canInvalidate_) {
      const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
      glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, both);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The window's depth is of no use after the frame either.
  if (canInvalidate_) {
    const GLenum depth[1] = {GL_DEPTH};
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, depth);
  }
}

bool saveScreenshot(const std::string& path, int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // what blending left in alpha is no part of the picture
  // GL reads the bottom row first.
  stbi_flip_vertically_on_write(1);
  bool ok = stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4) != 0;
  stbi_flip_vertically_on_write(0);
  return ok;
}

}  // namespace eng::gl
