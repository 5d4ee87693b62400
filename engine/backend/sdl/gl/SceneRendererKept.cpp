// The kept path's part of the scene pass (see RenderPath), which only a software rasteriser
// runs: the cached layer and what changed in it, the damage of a frame and the stars' plan
// for a frame drawn in parts, and the translucent run blended from its kept layers.
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/WorldText.h"

namespace eng::gl {
namespace {

// Walks two lists of looks sorted by `who` (this frame's and the last): `changed` gets each
// look that is new or gone, and both of a pair that `same` says differ.
template <class L, class Same, class Changed>
void diffByWho(const std::vector<L>& now, const std::vector<L>& last, Same same, Changed changed) {
  auto before = [](const L& a, const L& b) { return std::less<const void*>()(a.who, b.who); };
  size_t i = 0, j = 0;
  while (i < now.size() || j < last.size()) {
    if (j == last.size() || (i < now.size() && before(now[i], last[j]))) {
      changed(now[i++]);
    } else if (i == now.size() || before(last[j], now[i])) {
      changed(last[j++]);
    } else {
      if (!same(now[i], last[j])) {
        changed(now[i]);
        changed(last[j]);
      }
      ++i, ++j;
    }
  }
}

template <class L>
void sortByWho(std::vector<L>& looks) {
  std::sort(looks.begin(), looks.end(), [](const L& a, const L& b) { return std::less<const void*>()(a.who, b.who); });
}

// The bytes at `p` appended to a key of words (what a cached picture follows from), the last
// word padded with zeros.
void appendToKey(std::vector<uint32_t>& key, const void* p, size_t bytes) {
  const size_t at = key.size();
  key.resize(at + (bytes + 3) / 4, 0u);
  std::memcpy(key.data() + at, p, bytes);
}

}  // namespace

void SceneRenderer::findHiddenStars(RenderContext& ctx) {
  // A star whose every pixel the board covers (the layer's alpha 1) adds nothing to the
  // picture: a frame drawn in parts leaves it alone, as it does whatever lies on it. Read
  // back once a rebuild, which waits for the layer anyway.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (size_t i = 0; i < kStars; ++i) {
    const PixelRect& r = starRects_[i];
    starLive_[i] = starShows_[i];
    if (!starShows_[i] || r.empty() || !(r.x0 >= layerRect_.x0 && r.y0 >= layerRect_.y0 && r.x1 <= layerRect_.x1 && r.y1 <= layerRect_.y1))
      continue;
    starPixels_.resize(static_cast<size_t>(r.area()) * 4);
    glReadPixels(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE, starPixels_.data());
    bool covered = true;
    for (size_t k = 3; k < starPixels_.size() && covered; k += 4) covered = starPixels_[k] == 255;
    starLive_[i] = !covered;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
}

void SceneRenderer::coverStars(std::vector<PixelRect>& parts) const {
  // A star a part reaches into but does not hold grows the part, which may then reach others.
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < kStars; ++i) {
      if (!starLive_[i]) continue;
      const PixelRect& r = starRects_[i];
      bool reached = false, held = false;
      for (const PixelRect& p : parts) {
        reached = reached || p.intersects(r);
        held = held || (r.x0 >= p.x0 && r.y0 >= p.y0 && r.x1 <= p.x1 && r.y1 <= p.y1);
      }
      if (reached && !held) {
        parts.push_back(r);
        grown = true;
      }
    }
    if (grown) mergeRects(parts);
  }
}

void SceneRenderer::planStars(const std::vector<PixelRect>& parts) {
  // One upload a frame: the stars to refresh (every one that shows), then each part's.
  starIndices_.clear();
  starRanges_.clear();
  auto add = [this](size_t star) {
    for (int k = 0; k < 6; ++k) starIndices_.push_back(static_cast<uint16_t>(star * 6 + static_cast<size_t>(k)));
  };
  auto range = [this](size_t from) { starRanges_.push_back({from, starIndices_.size() - from}); };
  // A star inside a part is drawn there: the refresh takes the others.
  auto inPart = [&parts](const PixelRect& r) {
    return std::any_of(parts.begin(), parts.end(), [&r](const PixelRect& p) {
      return r.x0 >= p.x0 && r.y0 >= p.y0 && r.x1 <= p.x1 && r.y1 <= p.y1;
    });
  };
  size_t from = 0;
  refreshed_.clear();
  for (size_t i = 0; i < kStars; ++i)
    if (starLive_[i] && !inPart(starRects_[i])) {
      add(i);
      refreshed_.push_back(starRects_[i]);
    }
  range(from);
  for (const PixelRect& part : parts) {
    from = starIndices_.size();
    for (size_t i = 0; i < kStars; ++i)
      if (starLive_[i] && starRects_[i].intersects(part)) add(i);
    range(from);
  }
  glBindVertexArray(starField_.vao);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(starIndices_.size(), 1) * sizeof(uint16_t)),
               starIndices_.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
}

void SceneRenderer::damage(std::vector<PixelRect>& out) const {
  out.insert(out.end(), damage_.begin(), damage_.end());
  // A star's refresh would paint over an item lying on it: such a star is drawn again in a
  // rectangle of its own, with the items reaching into it.
  auto liesOn = [&](const PixelRect& r) {
    auto on = [&r](const Item& it) { return it.rect.intersects(r); };
    return std::any_of(opaque_.begin(), opaque_.end(), on) || std::any_of(trans_.begin(), trans_.end(), on);
  };
  for (size_t s = 0; s < kStars; ++s) {
    const PixelRect& r = starRects_[s];
    if (starLive_[s] && r.intersects(movingBounds_) && liesOn(r)) out.push_back(r);
  }
}

void SceneRenderer::refreshStars(RenderContext& ctx) {
  // The picture under each star's quad again, its pixels marked at depth 0 (nothing else
  // reaches the near plane), then the star over it.
  if (starRanges_.empty() || starRanges_[0].second == 0) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, layerColor_);
  starBack_.use();
  glUniform4i(starBackBoard_, layerRect_.x0, layerRect_.y0, layerRect_.x1, layerRect_.y1);
  glUniform2f(starBackPixel_, 1.0f / static_cast<float>(std::max(ctx.width, 1)), 1.0f / static_cast<float>(std::max(ctx.height, 1)));
  glUniform1f(starBackTime_, ctx.time);
  glBindVertexArray(starField_.vao);
  const auto& [first, count] = starRanges_[0];
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(first * sizeof(uint16_t)));
  ++ctx.draws.sceneOther;
  glDepthFunc(GL_LEQUAL);
  drawStars(ctx, layerColor_, 0);
  glBindVertexArray(0);
}

void SceneRenderer::copyLayerDepth(RenderContext& ctx, const std::vector<PixelRect>& parts) {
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

void SceneRenderer::useLayerDepthCopy() {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layerDepth_);
  layerDepthCopy_.use();
}

void SceneRenderer::drawClipped(RenderContext& ctx, const PixelRect& clip, int part) {
  // The gradient, then the layer over the board, as a whole frame has them; the layer's depth
  // is the caller's (copyLayerDepth), once a frame.
  const PixelRect& b = layerRect_;
  const bool inBoard = !b.empty() && clip.x0 >= b.x0 && clip.y0 >= b.y0 && clip.x1 <= b.x1 && clip.y1 <= b.y1;
  if (!inBoard) drawGradient(ctx, light_, &clip);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindTexture(GL_TEXTURE_2D, layerColor_);
  layerCopy_.use();
  glUniform4i(layerCopyBoard_, layerRect_.x0, layerRect_.y0, layerRect_.x1, layerRect_.y1);
  glBindVertexArray(screenQuad_.vao);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  ++ctx.draws.sceneOther;
  drawStars(ctx, layerColor_, part + 1);
  // Only what reaches into the rectangle (in their order: instances stay consecutive in a run).
  clipOpaque_.clear();
  clipTrans_.clear();
  for (const auto& it : opaque_)
    if (it.rect.intersects(clip)) clipOpaque_.push_back(it);
  for (const auto& it : trans_)
    if (it.rect.intersects(clip)) clipTrans_.push_back(it);
  drawItems(ctx, clipOpaque_, clipTrans_, &clip);
}

void SceneRenderer::releaseLayer() {
  if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
  if (layerColor_) glDeleteTextures(1, &layerColor_);
  if (layerDepth_) glDeleteTextures(1, &layerDepth_);
  layerFbo_ = layerColor_ = layerDepth_ = 0;
  layerW_ = layerH_ = 0;
  layerValid_ = false;
}

bool SceneRenderer::prepareLayer(RenderContext& ctx) {
  if (!kept_ || !layerUsable_) return false;
  if (layerFbo_ && layerW_ == ctx.width && layerH_ == ctx.height) return true;
  releaseLayer();
  // The layer's depth is drawn into the target's as it is, so it has the target's precision.
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  GLint depthBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, ctx.target ? GL_DEPTH_ATTACHMENT : GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  clearGlErrors();
  bool ok = depthBits > 0;
  if (ok) {
    const bool wide = depthBits > 24;
    const GLenum depthFormat = depthBits <= 16 ? GL_DEPTH_COMPONENT16 : wide ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
    glGenFramebuffers(1, &layerFbo_);
    auto texture = [&](GLuint& id, GLenum internal, GLenum format, GLenum type) {
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), ctx.width, ctx.height, 0, format, type, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    texture(layerColor_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    texture(layerDepth_, depthFormat, GL_DEPTH_COMPONENT,
            depthBits <= 16 ? GL_UNSIGNED_SHORT : wide ? GL_FLOAT : GL_UNSIGNED_INT);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerColor_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth_, 0);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  if (!ok) {
    releaseLayer();
    layerUsable_ = false;
    return false;
  }
  layerW_ = ctx.width;
  layerH_ = ctx.height;
  return true;
}

bool SceneRenderer::itemRect(const RenderContext& ctx, const Item& it, PixelRect& out) const {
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

bool SceneRenderer::screenBounds(const RenderContext& ctx, const std::vector<Item>& a, const std::vector<Item>& b,
                                 PixelRect& out) const {
  out = {};
  for (const auto* list : {&a, &b})
    for (const auto& it : *list) {
      PixelRect r;
      if (!itemRect(ctx, it, r)) {
        out = r;
        return true;
      }
      out = out | r;
    }
  return !out.empty();
}

SceneRenderer::LayerChange SceneRenderer::layerChange(const RenderContext& ctx, const glm::vec4& clear) {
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
  for (const auto& it : layerItems_) {
    const Material& m = it.renderer->material;
    const void* tex = m.mainTexture.get();
    const GpuMesh* mesh = it.mesh;
    put(&it.model, sizeof it.model);
    put(&m.color, sizeof m.color);
    put(&m.emission, sizeof m.emission);
    put(&tex, sizeof tex);
    put(&mesh, sizeof mesh);
  }
  const bool valid = layerValid_;
  const bool sameView = valid && layerKey_.size() >= viewWords &&
                        std::equal(nextKey_.begin(), nextKey_.begin() + static_cast<long>(viewWords), layerKey_.begin());
  const bool changed = !valid || nextKey_ != layerKey_;
  std::swap(layerKey_, nextKey_);
  if (!changed) return LayerChange::None;

  // The meshes as they stand now, by component; with the same view, only where one of them
  // is new, gone or changed does the layer's picture change: the old and the new place.
  std::swap(layerLooks_, lastLayerLooks_);
  layerLooks_.clear();
  for (const auto& it : layerItems_) {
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

bool SceneRenderer::Look::sameAs(const Look& o) const {
  return who == o.who && !always && !o.always && transparent == o.transparent && model == o.model && color == o.color &&
         emission == o.emission && mesh == o.mesh && tex == o.tex && serial == o.serial && height == o.height &&
         rect.x0 == o.rect.x0 && rect.y0 == o.rect.y0 && rect.x1 == o.rect.x1 && rect.y1 == o.rect.y1 && text == o.text;
}

void SceneRenderer::findDamage(RenderContext& ctx) {
  // This frame's looks, matched with the last frame's by component. A rectangle drawn again
  // draws every item reaching into it, so an item that stands as it stood needs no damage
  // of its own, even where a changed one passes over it. The depth order of the translucent
  // ones follows from their poses, so it changes only with a changed item.
  size_t n = 0;
  for (const auto* list : {&opaque_, &trans_}) n += list->size();
  looks_.resize(n);
  size_t k = 0;
  for (const auto* list : {&opaque_, &trans_})
    for (const Item& it : *list) {
      Look& l = looks_[k++];
      l.rect = it.rect;
      l.model = it.model;
      l.always = false;
      l.mesh = nullptr;
      l.tex = 0;
      l.serial = 0;
      l.height = 0.0f;
      l.emission = 0.0f;
      l.transparent = false;
      l.text.clear();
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
  sortByWho(looks_);
  diffByWho(
      looks_, lastLooks_, [](const Look& a, const Look& b) { return a.sameAs(b); },
      [this](const Look& l) { damage_.push_back(l.rect); });
}

bool SceneRenderer::inCachedRun(const Item& it) const {
  return useTransCache_ && it.instance >= cachedFirst_ && it.instance < cachedFirst_ + cachedCount_;
}

void SceneRenderer::prepareTransCache(RenderContext& ctx) {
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
                             layered_ ? layerSerial_ : 0u};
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

bool SceneRenderer::buildTransCache(RenderContext& ctx, const Item& first, GLsizei count, GLuint tex, const PixelRect& box) {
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
