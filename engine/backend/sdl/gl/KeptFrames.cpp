#include "engine/backend/sdl/gl/KeptFrames.h"

namespace eng::gl {

KeptFrames::KeptFrames(RenderContext& ctx, KeptScene& scene, UiRenderer& ui) : ctx_(ctx), scene_(scene), ui_(ui) {
  // Room for a busy frame's rectangles up front, so that a frame with more of them than any
  // before takes nothing from the heap either.
  for (auto* v : {&damage_, &redraw_, &marks_}) v->reserve(64);
  shown_.reserve(256);
  for (auto& h : history_) h.rects.reserve(64);
  invalidate();
  drawable_ = Drawable::probe();
}

void KeptFrames::release() {
  if (inFlight_) glDeleteSync(inFlight_);
  inFlight_ = nullptr;
}

void KeptFrames::frameSubmitted() {
#ifdef __EMSCRIPTEN__
  // The browser paces the frames itself, and WebGL refuses a client wait with a timeout.
  return;
#else
  if (inFlight_) {
    // The previous frame must be done before this one is queued behind it.
    glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 100'000'000);
    glDeleteSync(inFlight_);
  }
  inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

void KeptFrames::render(int shown, std::optional<glm::vec2> mouse) {
  // No clear here: the backdrop covers every pixel's colour, and the scene clears or copies
  // depth where it tests it (a full-screen clear costs a software rasteriser a millisecond).
  const int width = ctx_.width, height = ctx_.height;
  ctx_.depthCleared = false;
  const bool depthKept = drawable_.depthKept();
  const int age = drawable_.age();
  const bool parts = scene_.prepare(ctx_, shown == 0   ? KeptScene::Part::Backdrop
                                          : shown == 1 ? KeptScene::Part::Straight
                                                       : KeptScene::Part::Full);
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

  showWhole_ = whole;
  if (whole) {
    scene_.draw(ctx_);
    // No depth clear between: the interface draws without a depth test.
    if (shown > 0) ui_.draw(ctx_);
    ctx_.draws.pixels = static_cast<long>(width) * height;
  } else {
    drawInParts(depthKept);
    // The window is given the rectangles and the refreshed stars, the stars in clusters:
    // each copy costs the server a request of its own.
    shown_.assign(scene_.refreshedRects().begin(), scene_.refreshedRects().end());
    mergeRects(shown_, 64 * 64);
    shown_.insert(shown_.end(), redraw_.begin(), redraw_.end());
  }
}

void KeptFrames::drawInParts(bool depthKept) {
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
  // Apart, so that the interface goes over each marked pixel once, batch by batch over all
  // of them.
  joinOverlapping(marks_);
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
    // Each batch under a scissor of its own in each mark, where it covers the marked stars.
    ui_.drawMarks(ctx_);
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

void KeptFrames::invalidate() {
  lastW_ = lastH_ = 0;
  showWhole_ = true;
  for (auto& h : history_) h.whole = true;
}

}  // namespace eng::gl
