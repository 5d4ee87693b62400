#include "engine/backend/sdl/gl/KeptScene.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/backend/sdl/gl/ByWho.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/WorldText.h"

namespace eng::gl {
namespace {

// The stars as SceneRenderer draws them, shown only where the layer's alpha says backdrop
// (0), not where it holds the board (1); beyond the layer lies backdrop alone.
const char* kMaskedStarFs = R"(
in vec2 vLocal;
in float vBright;
uniform sampler2D uMask;
uniform ivec4 uLayerArea;
out vec4 fragColor;
void main() {
  float a = clamp(1.0 - length(vLocal), 0.0, 1.0) * vBright * 0.8;
  ivec2 p = ivec2(gl_FragCoord.xy);
  bool inside = all(greaterThanEqual(p, uLayerArea.xy)) && all(lessThan(p, uLayerArea.zw));
  a *= 1.0 - (inside ? texelFetch(uMask, p - uLayerArea.xy, 0).a : 0.0);
  fragColor = vec4(0.85, 0.9, 1.0, a);
}
)";

// The stars' quads again, each pixel as the picture under the stars has it (the layer over
// the board, the gradient as a whole frame drew it beside the board), so the stars can be
// blended anew over an older frame. Drawn at depth 0 (uZ -1), which marks their
// pixels: nothing else reaches the near plane.
const char* kStarBackFs = R"(
uniform sampler2D uMask;
uniform sampler2D uBackdrop;
uniform ivec4 uBoard;
uniform ivec2 uLayerOrigin;
flat in ivec2 vAtlas;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  bool board = p.x >= uBoard.x && p.y >= uBoard.y && p.x < uBoard.z && p.y < uBoard.w;
  fragColor = board ? texelFetch(uMask, p - uLayerOrigin, 0) : vec4(texelFetch(uBackdrop, p + vAtlas, 0).rgb, 1.0);
}
)";

// The layer's pixels over the board only: beside it the gradient is drawn as the whole frame
// draws it (a multisampled target mixes the grid's triangles along their edges, which the
// layer's single-sampled copy of the gradient does not).
const char* kLayerCopyFs = R"(
uniform sampler2D uMask;
uniform ivec4 uBoard;
uniform ivec2 uLayerOrigin;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (p.x < uBoard.x || p.y < uBoard.y || p.x >= uBoard.z || p.y >= uBoard.w) discard;
  fragColor = texelFetch(uMask, p - uLayerOrigin, 0);
}
)";

// The layer's depth, pixel for pixel, into the target's depth buffer (colour writes off). A
// draw instead of a depth blit: a software rasteriser blits depth through a draw of its own
// that switches framebuffers twice, which costs more than the copy itself. `uFlip`: the
// target's rows mirrored in that many rows (the translucent layers'), or 0. Beyond the layer
// nothing was drawn: the depth there is the cleared one.
const char* kLayerDepthFs = R"(
uniform sampler2D uDepth;
uniform int uFlip;
uniform ivec4 uLayerArea;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (uFlip > 0) p.y = uFlip - 1 - p.y;
  bool inside = all(greaterThanEqual(p, uLayerArea.xy)) && all(lessThan(p, uLayerArea.zw));
  gl_FragDepth = inside ? texelFetch(uDepth, p - uLayerArea.xy, 0).r : 1.0;
  fragColor = vec4(0.0);
}
)";


// The bytes at `p` appended to a key of words (what a cached picture follows from), the last
// word padded with zeros.
void appendToKey(std::vector<uint32_t>& key, const void* p, size_t bytes) {
  const size_t at = key.size();
  key.resize(at + (bytes + 3) / 4, 0u);
  std::memcpy(key.data() + at, p, bytes);
}

}  // namespace

bool KeptScene::complete(RenderContext& ctx) {
  if (!SceneRenderer::complete(ctx)) return false;
  // What a rectangle draws of the items over the layer: a handful, room for more up front. A
  // frame is drawn in parts of at most 24 rectangles (see KeptFrames), whole beyond.
  clipOpaque_.reserve(32);
  clipTrans_.reserve(32);
  depthRects_.reserve(32);
  rectVerts_.reserve(32 * 12);
  transCacheOk_ = transCache_.init(ctx.flavour, kMeshVs, kMeshShadingFs, kScreenVs);
  if (!transCacheOk_) transCache_.release();
  static const std::string starVs = std::string(kStarPlaceVs) + "void main() { placeStar(); }\n";
  // The star-back program's quads, each with its offset into the StarBackdrop.
  static const std::string starBackVs = std::string(kStarPlaceVs) + "uniform ivec2 uAtlas[" + std::to_string(kStars) +
                                        "];\nflat out ivec2 vAtlas;\nvoid main() {\n  placeStar();\n  vAtlas = uAtlas[gl_VertexID / 6];\n}\n";
  if (!maskedStars_.build(ctx.flavour, "stars-masked", starVs.c_str(), kMaskedStarFs)) return false;
  if (!starBack_.build(ctx.flavour, "star-back", starBackVs.c_str(), kStarBackFs)) return false;
  if (!layerCopy_.build(ctx.flavour, "layer-copy", kScreenVs, kLayerCopyFs)) return false;
  if (!layerDepthCopy_.build(ctx.flavour, "layer-depth", kScreenVs, kLayerDepthFs)) return false;
  maskedStars_.use();
  glUniform1i(maskedStars_.uniform("uMask"), 0);
  maskedPixel_ = maskedStars_.uniform("uPixel");
  maskedLayerArea_ = maskedStars_.uniform("uLayerArea");
  maskedTime_ = maskedStars_.uniform("uTime");
  layerCopy_.use();
  glUniform1i(layerCopy_.uniform("uMask"), 0);
  layerCopyBoard_ = layerCopy_.uniform("uBoard");
  layerCopyOrigin_ = layerCopy_.uniform("uLayerOrigin");
  layerDepthCopy_.use();
  glUniform1i(layerDepthCopy_.uniform("uDepth"), 0);
  layerDepthFlip_ = layerDepthCopy_.uniform("uFlip");
  layerDepthArea_ = layerDepthCopy_.uniform("uLayerArea");
  starBack_.use();
  glUniform1i(starBack_.uniform("uMask"), 0);
  glUniform1i(starBack_.uniform("uBackdrop"), 1);
  starBackAtlas_ = starBack_.uniform("uAtlas");
  starBackBoard_ = starBack_.uniform("uBoard");
  starBackOrigin_ = starBack_.uniform("uLayerOrigin");
  starBackPixel_ = starBack_.uniform("uPixel");
  starBackTime_ = starBack_.uniform("uTime");
  glUniform1f(starBack_.uniform("uZ"), -1.0f);
  if (transCacheOk_) {
    tu_ = meshUniforms(transCache_.shading());
    transCache_.shading().use();
    glUniform1i(tu_.tex, 0);
  }
  const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  screenQuad_.create(quad, sizeof quad, 0, {{2, 0}});
  // Streamed screen rectangles, in the screen quad's units (0..1 of the screen).
  screenRects_.create(nullptr, 0, 0, {{2, 0}});
  return true;
}

void KeptScene::release() {
  layer_.release();
  starBackdrop_.release();
  maskedStars_.release();
  starBack_.release();
  layerCopy_.release();
  layerDepthCopy_.release();
  transCache_.release();
  transCacheOk_ = false;
  screenQuad_.release();
  screenRects_.release();
  SceneRenderer::release();
}

bool KeptScene::prepare(RenderContext& ctx, Part part) {
  looks_.next();
  damage_.clear();
  if (!collectFrame(ctx, part == Part::Backdrop)) {
    layered_ = false;
    return false;
  }
  layered_ = !cached_.empty() && part == Part::Full && layer_.usable();
  LayerChange change = layered_ ? layerChange(ctx) : LayerChange::None;
  auto frontToBack = [](const Item& a, const Item& b) { return a.depth < b.depth; };
  if (change != LayerChange::None) {
    std::sort(cached_.begin(), cached_.end(), frontToBack);
    // Outside the board's rectangle the layer holds nothing but the gradient.
    if (!screenBounds(ctx, cached_, layerRect_)) layerRect_ = {};
    // The layer over the board's rectangle, made again (and drawn whole) only when the board
    // has grown past it or the screen changed size: the layer's pixels then follow from the
    // board alone, however its frames were drawn.
    const PixelRect want = layerRect_.empty() ? PixelRect{0, 0, 1, 1} : layerRect_;
    if (!layer_.covers(ctx, want)) {
      // In steps of 32 pixels, so that a board that grows by a row of boxes now and then does
      // not make it again each time.
      const PixelRect grown = layer_.covers(ctx, layer_.area()) ? layer_.area() | want : want;
      const PixelRect area = PixelRect{grown.x0 / 32 * 32, grown.y0 / 32 * 32, (grown.x1 + 31) / 32 * 32, (grown.y1 + 31) / 32 * 32} &
                             PixelRect{0, 0, ctx.width, ctx.height};
      if (!layer_.prepare(ctx, area)) {
        layered_ = false;
        change = LayerChange::None;
      } else {
        change = LayerChange::Whole;
      }
    }
  }
  const bool rebuild = change != LayerChange::None;
  if (layered_) ctx.draws.layerPixels = layer_.area().area();
  if (!layered_) opaque_.insert(opaque_.end(), cached_.begin(), cached_.end());
  if (change == LayerChange::Part) {
    // Drawn again within the changed rectangle only, with every mesh reaching into it in the
    // same order as a whole rebuild: its pixels come out as that would draw them.
    const PixelRect& d = layerDamage_;
    cached_.erase(std::remove_if(cached_.begin(), cached_.end(),
                                 [&](const Item& it) {
                                   PixelRect r;
                                   return itemRect(ctx, it, r) && !r.intersects(d);
                                 }),
                  cached_.end());
  }
  // Front to back: what the board hides of the few meshes over it fails the depth test.
  std::sort(opaque_.begin(), opaque_.end(), frontToBack);
  if (rebuild)
    uploadInstances({&cached_, &opaque_, &trans_});
  else
    uploadInstances({&opaque_, &trans_});
  if (rebuild) drawLayer(ctx, change == LayerChange::Part);
  // Where each thing drawn over the layer lies; the depth it tests against is copied over all of them.
  // An item with no bounds has the whole screen for its rectangle.
  bool bounded = true;
  movingBounds_ = {};
  for (auto* list : {&opaque_, &trans_})
    for (auto& it : *list) {
      bounded = itemRect(ctx, it, it.rect) && bounded;
      movingBounds_ = movingBounds_ | it.rect;
    }
  // Drawn whole without the layer: no frame compares with this one's looks.
  if (layered_) findDamage(ctx);
  starPlan_.place(starAt_, starShows_, kStars, ctx.width, ctx.height);
  if (rebuild) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer_.framebuffer());
    starPlan_.findHidden(layerRect_, layer_.area().x0, layer_.area().y0);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  }
  // A layer drawn again in part is drawn on the screen in part too, over the last frame.
  if (change == LayerChange::Part) damage_.push_back(layerDamage_);
  prepareTransCache(ctx);
  // In parts only over an unchanged layer, with everything over it in bounds and the stars'
  // backdrop at hand.
  return layered_ && change != LayerChange::Whole && bounded && starBackdrop_.holds(ctx.width, ctx.height, clear_);
}

void KeptScene::drawLayer(RenderContext& ctx, bool inPart) {
  layer_.bindForDrawing(ctx);
  const PixelRect& a = layer_.area();
  if (inPart) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(layerDamage_.x0 - a.x0, layerDamage_.y0 - a.y0, layerDamage_.x1 - layerDamage_.x0, layerDamage_.y1 - layerDamage_.y0);
  }
  // Alpha 0 where the backdrop shows, 1 where the board covers it: the stars' mask.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  drawGradient(ctx);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  mesh_.use();
  drawOpaque(ctx, cached_, ctx.draws.layerMeshes);
  if (inPart) glDisable(GL_SCISSOR_TEST);
  layer_.drawn();
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  glViewport(0, 0, ctx.width, ctx.height);
}

void KeptScene::draw(RenderContext& ctx, const PixelRect* clip, int part) {
  if (!hasCamera_ || !layered_) {
    // The kept path clears no depth before a frame: the scene clears it where it tests it.
    if (hasCamera_ && !ctx.depthCleared && (!opaque_.empty() || !trans_.empty())) {
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    clip_ = nullptr;
    SceneRenderer::draw(ctx);
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  if (clip) {
    drawClipped(ctx, *clip, part);
    return;
  }
  // The gradient straight onto the screen and the layer's colour only over the board: a
  // software rasteriser pays more a pixel for a copy than for the gradient's vertex colours,
  // and the board covers about a quarter of the screen. Both draw the gradient's pixels the
  // same way, so no seam shows.
  glDisable(GL_CULL_FACE);
  drawGradient(ctx);
  if (!starBackdrop_.holds(ctx.width, ctx.height, clear_)) {
    // The screen holds the gradient alone here: what the stars' refresh needs beside the board.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ctx.target);
    starBackdrop_.capture(starPlan_.rects(), ctx.width, ctx.height, clear_);
    starBack_.use();
    glUniform2iv(starBackAtlas_, kStars, starBackdrop_.offsets().data());
  }
  const PixelRect& r = layerRect_;
  if (!r.empty()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer_.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx.target);
    const PixelRect& a = layer_.area();
    glBlitFramebuffer(r.x0 - a.x0, r.y0 - a.y0, r.x1 - a.x0, r.y1 - a.y0, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
    ++ctx.draws.sceneOther;
  }
  drawMaskedStars(ctx);
  wholeScreen_.assign(1, PixelRect{0, 0, ctx.width, ctx.height});
  copyLayerDepth(ctx, wholeScreen_);
  clip_ = nullptr;
  drawItems(ctx, opaque_, trans_);
}

void KeptScene::drawMaskedStars(RenderContext& ctx, int range) {
  if (range >= 0 && starPlan_.range(range).second == 0) return;
  useStars(ctx, maskedStars_, maskedPixel_, maskedTime_);
  const PixelRect& a = layer_.area();
  glUniform4i(maskedLayerArea_, a.x0, a.y0, a.x1, a.y1);
  glBindTexture(GL_TEXTURE_2D, layer_.colour());
  if (range < 0) {
    glDrawArrays(GL_TRIANGLES, 0, kStars * 6);
  } else {
    const auto& [first, count] = starPlan_.range(range);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first * sizeof(uint16_t)));
  }
  ++ctx.draws.sceneOther;
  glDisable(GL_BLEND);
}

size_t KeptScene::drawKeptRun(RenderContext& ctx, const std::vector<Item>& trans, size_t i) {
  // The run's layers, once for however many of its meshes reach in here (they follow each
  // other in any list of the frame's items).
  size_t end = i;
  while (end < trans.size() && trans[end].kind == Item::Mesh && inCachedRun(trans[end])) ++end;
  if (end == i) return i;
  transCache_.draw(cachedAlpha_, kTranslucentCut, clip_, screenQuad_.vao);
  glEnable(GL_DEPTH_TEST);
  ctx.draws.sceneMeshes += transCache_.layers();
  ctx.draws.keptLayers += transCache_.layers();
  return end;
}

void KeptScene::planStars(const std::vector<PixelRect>& parts) {
  glBindVertexArray(starField_.vao);
  starPlan_.plan(parts);
  glBindVertexArray(0);
}

void KeptScene::damage(std::vector<PixelRect>& out) const {
  out.insert(out.end(), damage_.begin(), damage_.end());
  // A star's refresh would paint over an item lying on it: such a star is drawn again in a
  // rectangle of its own, with the items reaching into it.
  auto liesOn = [&](const PixelRect& r) {
    auto on = [&r](const Item& it) { return it.rect.intersects(r); };
    return std::any_of(opaque_.begin(), opaque_.end(), on) || std::any_of(trans_.begin(), trans_.end(), on);
  };
  const auto& stars = starPlan_.rects();
  for (size_t s = 0; s < stars.size(); ++s) {
    const PixelRect& r = stars[s];
    if (starPlan_.live(s) && r.intersects(movingBounds_) && liesOn(r)) out.push_back(r);
  }
}

void KeptScene::refreshStars(RenderContext& ctx) {
  // The picture under each star's quad again, its pixels marked at depth 0 (nothing else
  // reaches the near plane), then the star over it.
  if (starPlan_.range(0).second == 0) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, starBackdrop_.texture());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layer_.colour());
  starBack_.use();
  glUniform4i(starBackBoard_, layerRect_.x0, layerRect_.y0, layerRect_.x1, layerRect_.y1);
  glUniform2i(starBackOrigin_, layer_.area().x0, layer_.area().y0);
  glUniform2f(starBackPixel_, 1.0f / static_cast<float>(std::max(ctx.width, 1)), 1.0f / static_cast<float>(std::max(ctx.height, 1)));
  glUniform1f(starBackTime_, ctx.time);
  glBindVertexArray(starField_.vao);
  const auto& [first, count] = starPlan_.range(0);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first * sizeof(uint16_t)));
  ++ctx.draws.sceneOther;
  glDepthFunc(GL_LEQUAL);
  drawMaskedStars(ctx, 0);
  glBindVertexArray(0);
}

void KeptScene::copyLayerDepth(RenderContext& ctx, const std::vector<PixelRect>& parts) {
  // Only where an item over the layer is drawn this frame: a full-screen depth copy costs a
  // software rasteriser more than the rest of the frame, and the bounds of all of them (the
  // falling piece high up, its ghost at the bottom) would take the column between them.
  depthRects_.clear();
  if (!layered_) return;
  for (const PixelRect& p : parts) {
    PixelRect d;
    for (const auto* list : {&opaque_, &trans_})
      for (const Item& it : *list) d = d | (p & it.rect);
    depthRects_.push_back(d);
  }
  mergeRects(depthRects_, 0);
  if (depthRects_.empty()) return;
  // All the rectangles in one draw, each as two triangles on its pixel edges: they cover the
  // pixels a scissor round it would, and a software rasteriser runs its vertex pipeline (and
  // allocates for it) once a draw.
  rectVerts_.clear();
  const float w = static_cast<float>(ctx.width), h = static_cast<float>(ctx.height);
  for (const PixelRect& d : depthRects_) {
    const float x0 = static_cast<float>(d.x0) / w, x1 = static_cast<float>(d.x1) / w;
    const float y0 = static_cast<float>(d.y0) / h, y1 = static_cast<float>(d.y1) / h;
    rectVerts_.insert(rectVerts_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
  glBindVertexArray(screenRects_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, screenRects_.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rectVerts_.size() * sizeof(float)), rectVerts_.data(), GL_STREAM_DRAW);
  glDisable(GL_SCISSOR_TEST);
  useLayerDepthCopy();
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(rectVerts_.size() / 2));
  ++ctx.draws.sceneOther;
  glBindVertexArray(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
}

void KeptScene::useLayerDepthCopy() {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layer_.depth());
  layerDepthCopy_.use();
  const PixelRect& a = layer_.area();
  glUniform4i(layerDepthArea_, a.x0, a.y0, a.x1, a.y1);
}

void KeptScene::drawClipped(RenderContext& ctx, const PixelRect& clip, int part) {
  // The gradient, then the layer over the board, as a whole frame has them; the layer's depth
  // is the caller's (copyLayerDepth), once a frame.
  const PixelRect& b = layerRect_;
  const bool inBoard = !b.empty() && clip.x0 >= b.x0 && clip.y0 >= b.y0 && clip.x1 <= b.x1 && clip.y1 <= b.y1;
  if (!inBoard) {
    // The cells lie on the screen's axes: the rows that reach the clip (a row more each side)
    // cover its every pixel with the triangles a whole draw covers it with, and a software
    // rasteriser then shades and sets up only those (all of them cost a small damaged
    // rectangle more than the rest of its backdrop).
    const int row0 = std::clamp(clip.y0 * kGridY / ctx.height - 1, 0, kGridY);
    const int row1 = std::clamp((clip.y1 * kGridY + ctx.height - 1) / ctx.height + 1, row0, kGridY);
    drawGradient(ctx, row0, row1);
  }
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, layer_.colour());
  layerCopy_.use();
  glUniform4i(layerCopyBoard_, layerRect_.x0, layerRect_.y0, layerRect_.x1, layerRect_.y1);
  glUniform2i(layerCopyOrigin_, layer_.area().x0, layer_.area().y0);
  glBindVertexArray(screenQuad_.vao);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  ++ctx.draws.sceneOther;
  drawMaskedStars(ctx, part + 1);
  // Only what reaches into the rectangle (in their order: instances stay consecutive in a run).
  clipOpaque_.clear();
  clipTrans_.clear();
  for (const auto& it : opaque_)
    if (it.rect.intersects(clip)) clipOpaque_.push_back(it);
  for (const auto& it : trans_)
    if (it.rect.intersects(clip)) clipTrans_.push_back(it);
  clip_ = &clip;
  drawItems(ctx, clipOpaque_, clipTrans_);
  clip_ = nullptr;
}

bool KeptScene::itemRect(const RenderContext& ctx, const Item& it, PixelRect& out) const {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  // False when a point reaches behind the camera: then no rectangle bounds the item.
  auto point = [&](const glm::vec3& w) {
    glm::vec4 p = viewProj_ * glm::vec4(w, 1.0f);
    if (p.w <= 1e-4f) return false;
    minX = std::min(minX, p.x / p.w), maxX = std::max(maxX, p.x / p.w);
    minY = std::min(minY, p.y / p.w), maxY = std::max(maxY, p.y / p.w);
    return true;
  };
  // A camera-facing square or rectangle around `c`.
  auto card = [&](const glm::vec3& c, float halfW, float halfH) {
    const glm::vec3 ax = camRight_ * halfW, ay = camUp_ * halfH;
    return point(c - ax - ay) && point(c + ax - ay) && point(c + ax + ay) && point(c - ax + ay);
  };
  auto bounded = [&]() -> bool {
    switch (it.kind) {
      case Item::Mesh: {
        const MeshData* d = it.mesh->data();
        if (!d) return false;
        for (int k = 0; k < 8; ++k) {
          glm::vec3 c{(k & 1) ? d->boundsMax.x : d->boundsMin.x, (k & 2) ? d->boundsMax.y : d->boundsMin.y,
                      (k & 4) ? d->boundsMax.z : d->boundsMin.z};
          if (!point(glm::vec3(it.model * glm::vec4(c, 1.0f)))) return false;
        }
        return true;
      }
      case Item::Particles:
        for (const auto& p : it.particles->particles())
          if (!card(p.position, p.size, p.size)) return false;  // spun quads stay within the size
        return true;
      case Item::Label: {
        // No glyph is wider than a line is high, whatever the letters (bytes over-count them).
        const WorldText& wt = *it.label;
        const float lines = 1.0f + static_cast<float>(std::count(wt.text.begin(), wt.text.end(), '\n'));
        const float sx = glm::length(glm::vec3(it.model[0])), sy = glm::length(glm::vec3(it.model[1]));
        return card(glm::vec3(it.model[3]), 0.5f * wt.height * static_cast<float>(wt.text.size()) * sx,
                    0.5f * wt.height * lines * sy * 1.5f);
      }
    }
    return false;
  };
  if (!bounded()) {
    out = {0, 0, ctx.width, ctx.height};
    return false;
  }
  auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
  out = PixelRect::around(px(minX, ctx.width), px(minY, ctx.height), px(maxX, ctx.width), px(maxY, ctx.height), 2, ctx.width,
                          ctx.height);
  return true;
}

bool KeptScene::screenBounds(const RenderContext& ctx, const std::vector<Item>& items, PixelRect& out) const {
  out = {};
  for (const auto& it : items) {
    PixelRect r;
    if (!itemRect(ctx, it, r)) {
      out = r;
      return true;
    }
    out = out | r;
  }
  return !out.empty();
}

KeptScene::LayerChange KeptScene::layerChange(const RenderContext& ctx) {
  const glm::vec4& clear = clear_;
  // Everything the layer's pixels follow from, in the scene's own (stable) order: the view,
  // the backdrop's colour and each mesh's pose, look and mesh.
  nextKey_.clear();
  auto put = [this](const void* p, size_t bytes) { appendToKey(nextKey_, p, bytes); };
  put(&ctx.width, sizeof ctx.width);
  put(&ctx.height, sizeof ctx.height);
  put(&viewProj_, sizeof viewProj_);
  put(&camPos_, sizeof camPos_);
  put(&clear, sizeof clear);
  const size_t viewWords = nextKey_.size();
  for (const auto& it : cached_) {
    const Material& m = it.renderer->material;
    const void* tex = m.mainTexture.get();
    const GpuMesh* mesh = it.mesh;
    put(&it.model, sizeof it.model);
    put(&m.color, sizeof m.color);
    put(&m.emission, sizeof m.emission);
    put(&tex, sizeof tex);
    put(&mesh, sizeof mesh);
  }
  const bool valid = layer_.valid();
  const bool sameView = valid && layerKey_.size() >= viewWords &&
                        std::equal(nextKey_.begin(), nextKey_.begin() + static_cast<long>(viewWords), layerKey_.begin());
  const bool changed = !valid || nextKey_ != layerKey_;
  std::swap(layerKey_, nextKey_);
  if (!changed) return LayerChange::None;

  // The meshes as they stand now, by component; with the same view, only where one of them
  // is new, gone or changed does the layer's picture change: the old and the new place.
  std::swap(layerLooks_, lastLayerLooks_);
  layerLooks_.clear();
  for (const auto& it : cached_) {
    const Material& m = it.renderer->material;
    layerLooks_.push_back({it.renderer, it.model, m.color, m.emission, m.mainTexture.get(), it.mesh});
  }
  sortByWho(layerLooks_);
  if (!sameView || wholeLayer_) return LayerChange::Whole;
  layerDamage_ = {};
  bool bounded = true;
  auto place = [&](const LayerLook& l) {
    Item it{Item::Mesh};
    it.mesh = l.mesh;
    it.model = l.model;
    PixelRect r;
    bounded = itemRect(ctx, it, r) && bounded;
    layerDamage_ = layerDamage_ | r;
  };
  auto same = [](const LayerLook& a, const LayerLook& b) {
    return a.model == b.model && a.color == b.color && a.emission == b.emission && a.tex == b.tex && a.mesh == b.mesh;
  };
  diffByWho(layerLooks_, lastLayerLooks_, same, place);
  // Past about half the screen, the whole layer costs about as much.
  if (!bounded || layerDamage_.area() * 2 > static_cast<long>(ctx.width) * ctx.height) return LayerChange::Whole;
  return layerDamage_.empty() ? LayerChange::None : LayerChange::Part;
}

void KeptScene::findDamage(RenderContext& ctx) {
  auto& looks = looks_.fill(opaque_.size() + trans_.size());
  size_t k = 0;
  for (const auto* list : {&opaque_, &trans_})
    for (const Item& it : *list) {
      FrameLooks::Look& l = looks[k++];
      l.rect = it.rect;
      l.model = it.model;
      if (it.kind == Item::Mesh) {
        const Material& m = it.renderer->material;
        l.who = it.renderer;
        l.transparent = translucent(m);
        l.color = m.color;
        l.emission = m.emission;
        l.mesh = it.mesh;
        l.tex = ctx.textures.get(m.mainTexture);
        l.serial = uploadSerial(l.tex);
      } else if (it.kind == Item::Particles) {
        l.who = it.particles;
        l.always = true;
      } else {
        l.who = it.label;
        l.color = it.label->color;
        l.height = it.label->height;
        l.text = it.label->text;
      }
    }
  looks_.diff(damage_);
}

bool KeptScene::inCachedRun(const Item& it) const {
  return useTransCache_ && it.instance >= cachedFirst_ && it.instance < cachedFirst_ + cachedCount_;
}

void KeptScene::prepareTransCache(RenderContext& ctx) {
  // A run of translucent meshes the mesh pass would draw in one go, all of it of one
  // opacity: its layers are used once they hold it, and built when it has stood still for a
  // frame (a run that moves in every frame is lit straight, as before).
  useTransCache_ = false;
  std::swap(transKey_, lastTransKey_);
  transKey_.clear();
  if (!transCacheOk_ || wholeLayer_) return;
  // Of the runs of one opacity, the one covering the most of the screen.
  size_t at = trans_.size();
  GLsizei count = 0;
  PixelRect box;
  for (size_t i = 0; i < trans_.size();) {
    if (trans_[i].kind != Item::Mesh) {
      ++i;
      continue;
    }
    const size_t start = i;
    const float alpha = trans_[start].renderer->material.color.a;
    PixelRect bounds;
    bool oneAlpha = true;
    i = runEnd(ctx, trans_, start);
    for (size_t k = start; k < i; ++k) {
      oneAlpha = oneAlpha && trans_[k].renderer->material.color.a == alpha;
      bounds = bounds | trans_[k].rect;
    }
    if (oneAlpha && (at == trans_.size() || bounds.area() > box.area())) {
      at = start;
      count = static_cast<GLsizei>(i - start);
      box = bounds;
    }
  }
  if (at == trans_.size()) return;
  const Item& first = trans_[at];
  const Material& m0 = first.renderer->material;
  const GLuint tex = ctx.textures.get(m0.mainTexture);
  auto put = [this](const void* p, size_t bytes) { appendToKey(transKey_, p, bytes); };
  const uintptr_t who[2] = {reinterpret_cast<uintptr_t>(first.mesh), reinterpret_cast<uintptr_t>(m0.mainTexture.get())};
  // The depth it is tested against: the layer's as last drawn, or none.
  const uint32_t under[4] = {static_cast<uint32_t>(ctx.width), static_cast<uint32_t>(ctx.height), layered_ ? 1u : 0u,
                             layered_ ? layer_.serial() : 0u};
  put(who, sizeof who);
  put(&tex, sizeof tex);
  put(under, sizeof under);
  put(&viewProj_, sizeof viewProj_);
  put(&camPos_, sizeof camPos_);
  for (const glm::vec3* v : {&light_.keyDir, &light_.keyColor, &light_.sky, &light_.ground, &light_.rim, &light_.fogColor, &light_.fog})
    put(v, sizeof *v);
  for (GLsizei k = 0; k < count; ++k) {
    const Item& it = trans_[at + static_cast<size_t>(k)];
    const Material& m = it.renderer->material;
    put(&it.model, sizeof it.model);
    put(&m.color, 3 * sizeof(float));
    put(&m.emission, sizeof m.emission);
  }
  box = box & PixelRect{0, 0, ctx.width, ctx.height};
  // The layers hold the depth test against what lies under the run when they were built; a
  // mesh drawn over the layer this frame may stand in front of it.
  for (const Item& it : opaque_)
    if (it.rect.intersects(box)) return;
  if (!transCache_.holds(transKey_)) {
    if (transKey_ != lastTransKey_ || transCache_.refused(transKey_) || !buildTransCache(ctx, first, count, tex, box)) return;
  }
  useTransCache_ = true;
  cachedFirst_ = first.instance;
  cachedCount_ = count;
  cachedAlpha_ = m0.color.a;
}

bool KeptScene::buildTransCache(RenderContext& ctx, const Item& first, GLsizei count, GLuint tex, const PixelRect& box) {
  // The window's framebuffer is the one a driver may draw upside down; the depth under the
  // run is the layer's, copied there as copyLayerDepth copies it, or a cleared buffer.
  if (!transCache_.beginBuild(box, ctx.width, ctx.height, ctx.target == 0)) {
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
    return false;
  }
  glActiveTexture(GL_TEXTURE0);
  if (layered_) {
    useLayerDepthCopy();
    glUniform1i(layerDepthFlip_, transCache_.mirroredRows());
    glBindVertexArray(screenQuad_.vao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glUniform1i(layerDepthFlip_, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  transCache_.shading().use();
  setMeshUniforms(tu_, transCache_.viewProj(viewProj_), light_);
  for (int layer = 0;; ++layer) {
    transCache_.beginLayer(layer);
    glBindTexture(GL_TEXTURE_2D, tex);
    first.mesh->draw(first.instance, count);
    if (!transCache_.endLayer(layer)) break;
  }
  glBindVertexArray(0);
  return transCache_.endBuild(transKey_, ctx.target);
}

}  // namespace eng::gl
