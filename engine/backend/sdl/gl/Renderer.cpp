#include "engine/backend/sdl/gl/Renderer.h"

#include <algorithm>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/backend/sdl/gl/DrawableAge.h"
#include "engine/core/Log.h"

namespace eng::gl {

namespace {
int nextGeneration() {
  static int g = 0;
  return ++g;
}
}  // namespace

Renderer::~Renderer() { release(); }

bool Renderer::init(GlFlavour flavour, int samples) {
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
  samples_ = samples;
  ctx_.textures.begin(nextGeneration());
  ctx_.texts.begin();
  // Room for a busy frame's rectangles up front, so that a frame with more of them than any
  // before takes nothing from the heap either.
  for (auto* v : {&damage_, &redraw_, &marks_}) v->reserve(64);
  for (auto& h : history_) h.rects.reserve(64);
  invalidate();
  drawable_ = Drawable::probe();
  // The programs of the backdrop alone: the rest before the first frame that draws more.
  ready_ = scene_.init(ctx_);
  complete_ = false;
  if (!ready_) release();
  return ready_;
}

void Renderer::release() {
  // Every part frees only what it holds, so this is safe twice and after a failed init.
  scene_.release();
  ui_.release();
  ctx_.texts.release();
  ctx_.textures.release();
  releaseMsaa();
  if (inFlight_) glDeleteSync(inFlight_);
  inFlight_ = nullptr;
  ready_ = false;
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
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width, height);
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

void Renderer::frameSubmitted() {
  if (!ready_) return;
  if (inFlight_) {
    // The previous frame must be done before this one is queued behind it.
    glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 100'000'000);
    glDeleteSync(inFlight_);
  }
  inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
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
  glViewport(0, 0, width, height);
  // No clear here: the backdrop covers every pixel's colour, and the scene clears or copies
  // depth where it tests it (a full-screen clear costs a software rasteriser a millisecond).
  // The first frames of a run bring their programs in a part at a time: a software rasteriser
  // builds the code for each program and state at its first draw, and caches none for its
  // copies. The window shows its backdrop's gradient at once, everything from the second
  // frame (the layer's meshes drawn straight), and through the layer from the third. No
  // frame shows anything the full one would not: parts are only missing.
  const int shown = frames_;
  if (shown > 0 && !complete_) {
    if (!scene_.complete(ctx_) || !ui_.init(ctx_)) {
      log("the renderer could not be set up");
      release();
      return;
    }
    complete_ = true;
  }
  const bool depthKept = drawable_.depthKept();
  const int age = msaa ? 0 : drawable_.age();
  const bool parts = scene_.prepare(ctx_, shown == 0   ? SceneRenderer::Part::Backdrop
                                          : shown == 1 ? SceneRenderer::Part::Straight
                                                       : SceneRenderer::Part::Full);
  if (shown > 0) ui_.prepare(ctx_, mouse);

  // This frame's damage, and the picture the drawable holds: the frame `age` back, so the
  // damage of the frames since then is drawn again too.
  damage_.clear();
  scene_.damage(damage_);
  damage_.insert(damage_.end(), ui_.damage().begin(), ui_.damage().end());
  bool whole = wholeFrames_ || !parts || age <= 0 || age > kHistory || width != lastW_ || height != lastH_;
  redraw_.assign(damage_.begin(), damage_.end());
  for (int k = 0; k < age - 1 && !whole; ++k) {
    const History& h = history_[static_cast<size_t>((historyAt_ + kHistory - k) % kHistory)];
    whole = h.whole;
    redraw_.insert(redraw_.end(), h.rects.begin(), h.rects.end());
  }
  if (!whole) {
    mergeRects(redraw_);
    long area = 0;
    for (const auto& r : redraw_) area += r.area();
    // Past about half the screen, parts cost more than the whole.
    whole = area * 2 > static_cast<long>(width) * height || redraw_.size() > 24;
  }
  historyAt_ = (historyAt_ + 1) % kHistory;
  History& h = history_[static_cast<size_t>(historyAt_)];
  h.whole = !parts;  // a frame drawn whole for want of age alone still knows its damage
  h.rects.assign(damage_.begin(), damage_.end());
  lastW_ = width;
  lastH_ = height;

  if (whole) {
    scene_.draw(ctx_);
    // No depth clear between: the interface draws without a depth test.
    if (shown > 0) ui_.draw(ctx_);
    ctx_.draws.pixels = static_cast<long>(width) * height;
  } else {
    drawInParts(depthKept);
  }
  if (msaa) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ctx_.texts.endFrame();
  if (++frames_ % 120 == 0) ctx_.textures.sweep();
}

void Renderer::drawInParts(bool depthKept) {
  // The stars twinkle in every frame: those outside the rectangles are drawn anew over the
  // picture under them, the others with the rest of their rectangle (which takes a star it
  // reaches into whole). The interface goes again over the refreshed stars it covers, on
  // their pixels alone (the depth their refresh marked them with). A depth buffer that a
  // swap does not keep is cleared there first; a kept one holds a mark nowhere else.
  scene_.coverStars(redraw_);
  scene_.planStars(redraw_);
  // Where the interface lies on refreshed stars, in clusters: one pass over their bounds
  // would draw the interface's every quad in it again, most of them on no star.
  marks_.clear();
  ui_.overlaps(scene_.refreshedRects(), marks_);
  // A pass here costs a draw a batch it reaches: clusters are joined more readily.
  mergeRects(marks_, 96 * 96);
  ui_.planMarks(marks_, scene_.refreshedRects());
  PixelRect covered;
  for (const PixelRect& m : marks_) covered = covered | m;
  // Over a kept depth buffer the layer's depth goes first, before anything of this frame is
  // drawn: a software rasteriser then has nothing to finish before the copy. No mark falls
  // in a rectangle, so none is lost under it.
  if (depthKept) scene_.copyLayerDepth(ctx_, redraw_);
  if (!covered.empty() && !depthKept) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(covered.x0, covered.y0, covered.x1 - covered.x0, covered.y1 - covered.y0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  scene_.refreshStars(ctx_);
  if (!marks_.empty()) {
    glEnable(GL_SCISSOR_TEST);
    // Each batch under a scissor of its own, where it covers the marked stars.
    for (size_t k = 0; k < marks_.size(); ++k) ui_.drawMark(ctx_, k);
    glDisable(GL_SCISSOR_TEST);
  }
  if (!depthKept) scene_.copyLayerDepth(ctx_, redraw_);
  glEnable(GL_SCISSOR_TEST);
  // Each damaged rectangle drawn whole again, from the backdrop up.
  for (size_t i = 0; i < redraw_.size(); ++i) {
    const PixelRect& r = redraw_[i];
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    scene_.draw(ctx_, &r, static_cast<int>(i));
    ui_.draw(ctx_, &r);
    ctx_.draws.pixels += r.area();
  }
  glDisable(GL_SCISSOR_TEST);
  ctx_.draws.regions = static_cast<int>(redraw_.size());
}

void Renderer::invalidate() {
  lastW_ = lastH_ = 0;
  for (auto& h : history_) h.whole = true;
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
