#include "engine/backend/sdl/gl/UiRenderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace eng::gl {

namespace {

// The interface's own vertex stage: each vertex a corner of the unit square and the whole of
// its quad, the rectangle (pixels, origin bottom-left), uv corners (top row first, as pictures
// are stored), colour and shape (corner radius, edge softness, sheen).
const char* kUiBatchVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreen;
uniform float uZ;  // 0; -1 (depth 0) to draw only over the stars' marks
out vec2 vLocal;
out vec2 vUv;
flat out vec4 vRect;
flat out vec4 vColor;
flat out vec3 vShape;
void main() {
  vLocal = aCorner;
  vUv = vec2(mix(aUv.x, aUv.z, aCorner.x), mix(aUv.w, aUv.y, aCorner.y));
  vRect = aRect;
  vColor = aColor;
  vShape = aShape;
  vec2 px = aRect.xy + aCorner * aRect.zw;
  gl_Position = vec4(px / uScreen * 2.0 - 1.0, uZ, 1.0);
}
)";

// A rounded-rectangle mask by signed distance (also anti-aliases fractional edges), an
// optional soft edge for drop shadows and a faint vertical sheen for plain panels.
const char* kUiFs = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vRect;
flat in vec4 vColor;
flat in vec3 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec2 half_ = vRect.zw * 0.5;
  vec2 p = (vLocal - 0.5) * vRect.zw;
  float r = min(vShape.x, min(half_.x, half_.y));
  vec2 q = abs(p) - (half_ - r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cover = clamp(0.5 - d / vShape.y, 0.0, 1.0);
  vec4 c = texture(uTex, vUv) * vColor;
  c.rgb *= 1.0 + vShape.z * (vLocal.y - 0.5);
  fragColor = vec4(c.rgb, c.a * cover);
}
)";

// The same mask over a plain colour (panels, their shadows): no texture fetch, which a
// software rasteriser pays in every pixel of a panel. The place in the quad comes from the
// pixel's own position, so a quad cut into pieces (see planMarks) gives each pixel exactly
// the colour the whole quad gives it.
const char* kUiMaskedSolidFs = R"(
flat in vec4 vRect;
flat in vec4 vColor;
flat in vec3 vShape;
out vec4 fragColor;
void main() {
  vec2 half_ = vRect.zw * 0.5;
  vec2 p = gl_FragCoord.xy - (vRect.xy + half_);
  float r = min(vShape.x, min(half_.x, half_.y));
  vec2 q = abs(p) - (half_ - r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cover = clamp(0.5 - d / vShape.y, 0.0, 1.0);
  vec3 rgb = vColor.rgb * (1.0 + vShape.z * (p.y / vRect.w));
  fragColor = vec4(rgb, vColor.a * cover);
}
)";

// Square-cornered quads (text, sprites, plain bars) skip the mask: on a software rasteriser
// the interface's fill rate is most of its cost.
const char* kUiPlainFs = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Plain colour: no texture fetch at all (full-screen panels are common).
const char* kUiSolidFs = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The weights add up to 1, so white gives 1 and black 0. Alpha plays no part.
float luminance(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

}  // namespace

const char* const kUiQuadVertexShader = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;
uniform vec2 uScreen;
uniform vec4 uUv;
out vec2 vLocal;
out vec2 vUv;
void main() {
  vLocal = aCorner;
  vUv = vec2(mix(uUv.x, uUv.z, aCorner.x), mix(uUv.w, uUv.y, aCorner.y));
  vec2 px = uRect.xy + aCorner * uRect.zw;
  gl_Position = vec4(px / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

bool UiRenderer::Program::build(GlFlavour flavour, const char* name, const char* fragmentBody) {
  if (!shader.build(flavour, name, kUiBatchVs, fragmentBody)) return false;
  screen = shader.uniform("uScreen");
  z = shader.uniform("uZ");
  shader.use();
  glUniform1i(shader.uniform("uTex"), 0);  // texture unit 0 only
  return true;
}

bool UiRenderer::init(RenderContext& ctx) {
  zMarked_ = false;  // a program's uZ starts at 0
  if (!masked_.build(ctx.flavour, "ui", kUiFs)) return false;
  if (!maskedSolid_.build(ctx.flavour, "ui-masked-solid", kUiMaskedSolidFs)) return false;
  if (!plain_.build(ctx.flavour, "ui-plain", kUiPlainFs)) return false;
  if (!solid_.build(ctx.flavour, "ui-solid", kUiSolidFs)) return false;
  // The frame's quads and the pieces over marked stars, four vertices each, drawn as
  // triangles through one index buffer both vertex arrays hold.
  const GLsizei stride = kVertexFloats * sizeof(float);
  const std::initializer_list<VertexArray::Attribute> layout = {{2, 0}, {4, 8}, {4, 24}, {4, 40}, {3, 56}};
  frameQuads_.create(nullptr, 0, stride, layout);
  pieceQuads_.create(nullptr, 0, stride, layout);
  glGenBuffers(1, &quadIndices_);
  indexedQuads_ = 0;
  for (const VertexArray* v : {&frameQuads_, &pieceQuads_}) {
    glBindVertexArray(v->vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
  }
  glBindVertexArray(0);
  pieceData_.reserve(64 * kQuadFloats);
  pieceCorners_.reserve(64 * 4);
  starCuts_.reserve(64);
  markCuts_.reserve(256);
  batchPieces_.reserve(64);
  cutsFrom_.reserve(64);
  return true;
}

void UiRenderer::release() {
  masked_.shader.release();
  maskedSolid_.shader.release();
  plain_.shader.release();
  solid_.shader.release();
  frameQuads_.release();
  pieceQuads_.release();
  if (quadIndices_) glDeleteBuffers(1, &quadIndices_);
  quadIndices_ = 0;
  indexedQuads_ = 0;
  // Nothing of the last frame is compared again: a new context starts the picture over.
  frame_.clear();
  lastFrame_.clear();
  drawn_.clear();
  lastDrawn_.clear();
  batches_.clear();
}

void UiRenderer::upload(const VertexArray& quads, const std::vector<float>& attributes, const std::vector<float>* corners) {
  const size_t n = attributes.size() / kQuadFloats;
  if (n > indexedQuads_) {
    // Two triangles a quad, as a fan over its corners makes them (0 1 2, 0 2 3): the same
    // pixels a quad drawn on its own covers.
    const size_t cap = std::max<size_t>(256, std::bit_ceil(n));
    std::vector<GLuint> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
      const auto v = static_cast<GLuint>(q * 4);
      const GLuint k[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::copy(std::begin(k), std::end(k), idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glBindVertexArray(quads.vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(), GL_STATIC_DRAW);
    indexedQuads_ = cap;
  }
  // Each quad's attributes at each of its corners: a software rasteriser runs its vertex
  // pipeline once a draw and once an instance, so the quads of a batch go in one draw of
  // their own vertices rather than as instances of one square.
  // A piece of a quad has the corners of its part of the unit square instead.
  vertices_.clear();
  for (size_t q = 0; q < n; ++q) {
    const float* f = &attributes[q * kQuadFloats];
    const float* c = corners ? &(*corners)[q * 4] : nullptr;
    const float x0 = c ? c[0] : 0.0f, y0 = c ? c[1] : 0.0f, x1 = c ? c[2] : 1.0f, y1 = c ? c[3] : 1.0f;
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
      vertices_.insert(vertices_.end(), {cx, cy});
      vertices_.insert(vertices_.end(), f, f + kQuadFloats);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, quads.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
}

void UiRenderer::drawQuads(GLsizei first, GLsizei count) {
  glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 6 * sizeof(GLuint)));
}

void UiRenderer::collect(GameObject& go, float alpha, const ScreenRect& parentRect) {
  // Returning here drops the whole subtree, not just this object, because the children are reached
  // only through the loop at the end.
  if (!go.activeSelf() || go.destroyed()) return;
  // Opacity multiplies down the tree: a group at 0.5 inside another at 0.5 leaves 0.25 for its
  // widgets. A disabled group changes nothing.
  if (auto* g = go.getComponent<CanvasGroup>())
    if (g->enabled) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
  if (alpha <= 0.002f) return;  // nothing below shows
  // A disabled UiRect still places the objects below it.
  ScreenRect rect = parentRect;
  if (auto* r = go.getComponent<UiRect>()) {
    rect = r->screenRect(parentRect);
    if (r->enabled)
      widgets_.push_back({&go, rect, alpha, r, go.getComponent<Image>(), go.getComponent<Text>(), go.getComponent<Button>(),
                          go.getComponent<InputField>()});
  }
  for (int i = 0; i < go.childCount(); ++i) collect(go.child(i), alpha, rect);
}

void UiRenderer::quad(const ScreenRect& r, const glm::vec4& color, GLuint tex, float radius, float softness, float sheen,
                      glm::vec4 uv) {
  if (r.w <= 0 || r.h <= 0 || color.a <= 0.0f) return;
  bool masked = radius > 0.0f || softness > 1.0f || sheen != 0.0f;
  const bool white = tex == ctx_->textures.white();
  const Program* p = masked ? (white ? &maskedSolid_ : &masked_) : white ? &solid_ : &plain_;
  // Quads in a row with one program and one texture (a text and its shadow, a panel of
  // squares) go in one draw.
  if (batches_.empty() || batches_.back().program != p || batches_.back().tex != tex)
    batches_.push_back({p, tex, static_cast<GLsizei>(frame_.size() / kQuadFloats), 0, {}});
  ++batches_.back().count;
  frame_.insert(frame_.end(), {r.x, r.y, r.w, r.h, uv.x, uv.y, uv.z, uv.w, color.r, color.g, color.b, color.a, radius,
                               std::max(softness, 1.0f), sheen});
  // The fragments of a quad lie within its rectangle: the mask only takes coverage away.
  const PixelRect px = PixelRect::around(r.x, r.y, r.x + r.w, r.y + r.h, 1, ctx_->width, ctx_->height);
  drawn_.push_back({p, uploadSerial(tex), px});
  batches_.back().bounds = batches_.back().bounds | px;
}

bool UiRenderer::sameAsLast(size_t quad, size_t lastQuad) const {
  // The same program, the same upload of its texture and the same quad attributes, bit
  // for bit.
  const Drawn &a = drawn_[quad], &b = lastDrawn_[lastQuad];
  return a.program == b.program && a.serial == b.serial &&
         std::memcmp(&frame_[quad * kQuadFloats], &lastFrame_[lastQuad * kQuadFloats], kQuadFloats * sizeof(float)) == 0;
}

void UiRenderer::findDamage() {
  // Quads drawn alike at the start and at the end of both frames are drawn over the same
  // picture in the same order; everything between them is damage, where it was and where it is.
  damage_.clear();
  const size_t n = drawn_.size(), m = lastDrawn_.size();
  size_t head = 0, tail = 0;
  while (head < n && head < m && sameAsLast(head, head)) ++head;
  while (tail < n - head && tail < m - head && sameAsLast(n - 1 - tail, m - 1 - tail)) ++tail;
  for (size_t i = head; i < n - tail; ++i) damage_.push_back(drawn_[i].rect);
  for (size_t i = head; i < m - tail; ++i) damage_.push_back(lastDrawn_[i].rect);
}

void UiRenderer::overlaps(const std::vector<PixelRect>& rects, std::vector<PixelRect>& out) const {
  for (const PixelRect& r : rects) {
    PixelRect o;
    for (const Batch& b : batches_) {
      if (!b.bounds.intersects(r)) continue;
      for (GLsizei q = b.first; q < b.first + b.count; ++q) {
        const PixelRect& d = drawn_[static_cast<size_t>(q)].rect;
        if (d.intersects(r)) o = o | (d & r);
      }
    }
    if (!o.empty()) out.push_back(o);
  }
}

bool UiRenderer::overlap(const Batch& a, const Batch& b) const {
  if (!a.bounds.intersects(b.bounds)) return false;
  for (GLsizei p = a.first; p < a.first + a.count; ++p)
    for (GLsizei q = b.first; q < b.first + b.count; ++q)
      if (drawn_[static_cast<size_t>(p)].rect.intersects(drawn_[static_cast<size_t>(q)].rect)) return true;
  return false;
}

void UiRenderer::joinBatches() {
  // A batch goes with the nearest earlier one of its program and texture when none of the
  // quads it would then be drawn before touches its own: quads that share no pixel blend
  // the same in either order. A text's shadow and the text, the panels of a list, ... each
  // in one draw where the hierarchy alternates them.
  const size_t n = batches_.size();
  leader_.resize(n);
  for (size_t j = 0; j < n; ++j) {
    leader_[j] = j;
    const Batch& b = batches_[j];
    size_t i = j;
    while (i-- > 0)
      if (leader_[i] == i && batches_[i].program == b.program && batches_[i].tex == b.tex) break;
    if (i >= j) continue;  // none
    bool free = true;
    for (size_t k = i + 1; k < j && free; ++k) free = leader_[k] <= i || !overlap(b, batches_[k]);
    if (free) leader_[j] = i;
  }
  // The quads again in the order the joined batches draw them.
  joinedFrame_.clear();
  joinedDrawn_.clear();
  joinedBatches_.clear();
  for (size_t g = 0; g < n; ++g) {
    if (leader_[g] != g) continue;
    Batch joined{batches_[g].program, batches_[g].tex, static_cast<GLsizei>(joinedDrawn_.size()), 0, {}};
    for (size_t j = g; j < n; ++j) {
      if (leader_[j] != g) continue;
      const Batch& b = batches_[j];
      const auto from = static_cast<size_t>(b.first), to = static_cast<size_t>(b.first + b.count);
      joinedFrame_.insert(joinedFrame_.end(), frame_.begin() + static_cast<long>(from * kQuadFloats),
                          frame_.begin() + static_cast<long>(to * kQuadFloats));
      joinedDrawn_.insert(joinedDrawn_.end(), drawn_.begin() + static_cast<long>(from), drawn_.begin() + static_cast<long>(to));
      joined.count += b.count;
      joined.bounds = joined.bounds | b.bounds;
    }
    joinedBatches_.push_back(joined);
  }
  std::swap(frame_, joinedFrame_);
  std::swap(drawn_, joinedDrawn_);
  std::swap(batches_, joinedBatches_);
}

void UiRenderer::submit() {
  if (batches_.empty()) return;
  if (joinBatches_) joinBatches();
  // The whole frame's quads in one upload: a buffer filled again between draws would make the
  // driver copy or wait each time.
  upload(frameQuads_, frame_);
}

PixelRect UiRenderer::coverOf(const Batch& b, const PixelRect& clip, const std::vector<PixelRect>& rects) const {
  PixelRect cover;
  for (GLsizei q = b.first; q < b.first + b.count; ++q) {
    const PixelRect d = drawn_[static_cast<size_t>(q)].rect & clip;
    if (d.empty()) continue;
    for (const PixelRect& r : rects)
      if (d.intersects(r)) cover = cover | (d & r);
  }
  return cover;
}

GLsizei UiRenderer::starPieces(const Batch& b) {
  // Quad by quad, so that pieces of quads on top of each other blend in the quads' order.
  const size_t before = pieceCorners_.size();
  for (GLsizei q = b.first; q < b.first + b.count; ++q) {
    const float* f = &frame_[static_cast<size_t>(q) * kQuadFloats];
    for (size_t k = 0; k < marks_.size(); ++k) {
      if (!b.bounds.intersects(marks_[k])) continue;
      const size_t to = k + 1 < cutsFrom_.size() ? cutsFrom_[k + 1] : markCuts_.size();
      for (size_t m = cutsFrom_[k]; m < to; ++m) {
        const PixelRect& c = markCuts_[m];
        // The quad's own edges stay exactly where they are (0 and 1).
        const float x0 = std::max(f[0], static_cast<float>(c.x0)), y0 = std::max(f[1], static_cast<float>(c.y0));
        const float x1 = std::min(f[0] + f[2], static_cast<float>(c.x1)), y1 = std::min(f[1] + f[3], static_cast<float>(c.y1));
        if (x1 <= x0 || y1 <= y0) continue;
        auto fraction = [](float v, float from, float size, float edge) { return v == from ? edge : (v - from) / size; };
        pieceCorners_.insert(pieceCorners_.end(), {fraction(x0, f[0], f[2], 0.0f), fraction(y0, f[1], f[3], 0.0f),
                                                   x1 == f[0] + f[2] ? 1.0f : (x1 - f[0]) / f[2],
                                                   y1 == f[1] + f[3] ? 1.0f : (y1 - f[1]) / f[3]});
        pieceData_.insert(pieceData_.end(), f, f + kQuadFloats);
      }
    }
  }
  return static_cast<GLsizei>((pieceCorners_.size() - before) / 4);
}

bool UiRenderer::piecesPay(const Batch& b, size_t mark, const PixelRect& box) {
  // A draw's set-up costs about as much as a 48 x 48 square of tested pixels.
  constexpr long kDrawWorth = 48 * 48;
  batchPieces_.clear();
  const size_t to = mark + 1 < cutsFrom_.size() ? cutsFrom_[mark + 1] : markCuts_.size();
  long cost = 0;
  for (size_t k = cutsFrom_[mark]; k < to; ++k) {
    const PixelRect p = coverOf(b, markCuts_[k], *marked_);
    if (p.empty()) continue;
    batchPieces_.push_back(p);
    cost += p.area() + kDrawWorth;
  }
  return batchPieces_.size() > 1 && cost < box.area() + kDrawWorth;
}

void UiRenderer::planMarks(const std::vector<PixelRect>& marks, const std::vector<PixelRect>& on) {
  // One upload for every pass over the marks: a buffer filled again between draws makes the
  // driver copy or allocate each time.
  marks_.assign(marks.begin(), marks.end());
  marked_ = &on;
  marksBounds_ = {};
  for (const PixelRect& m : marks_) marksBounds_ = marksBounds_ | m;
  pieceData_.clear();
  pieceCorners_.clear();
  pieceRanges_.assign(batches_.size(), {0, 0});
  markCuts_.clear();
  cutsFrom_.clear();
  for (size_t k = 0; k < marks.size(); ++k) {
    // The marked stars' quads within the mark, overlapping ones joined: a quad cut to them
    // (see drawMarks) would blend twice where two overlap. What a joined rectangle takes in
    // besides them holds no mark.
    starCuts_.clear();
    for (const PixelRect& r : on) starCuts_.push_back(r & marks[k]);
    joinOverlapping(starCuts_);
    cutsFrom_.push_back(markCuts_.size());
    markCuts_.insert(markCuts_.end(), starCuts_.begin(), starCuts_.end());
  }
  for (size_t i = 0; i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    if (!cutsPieces(b) || !b.bounds.intersects(marksBounds_)) continue;
    const auto first = static_cast<GLsizei>(pieceCorners_.size() / 4);
    pieceRanges_[i] = {first, starPieces(b)};
  }
  if (pieceData_.empty()) return;
  upload(pieceQuads_, pieceData_, &pieceCorners_);
  glBindVertexArray(0);
}

void UiRenderer::draw(RenderContext& ctx, const PixelRect* clip) { drawBatches(ctx, clip); }

// The interface's blending and vertex array, for the programs' uZ (-1 over the marks).
void UiRenderer::beginPass(bool marked) {
  if (marked) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (marked != zMarked_) {
    for (const Program* p : {&solid_, &plain_, &masked_, &maskedSolid_}) {
      p->shader.use();
      glUniform1f(p->z, marked ? -1.0f : 0.0f);
    }
    zMarked_ = marked;
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(frameQuads_.vao);
  bound_ = nullptr;
}

void UiRenderer::use(const Batch& b) {
  if (b.program != bound_) {
    b.program->shader.use();
    bound_ = b.program;
  }
}

void UiRenderer::drawBatches(RenderContext& ctx, const PixelRect* clip) {
  ctx_ = &ctx;
  if (batches_.empty()) return;
  beginPass(false);
  for (const Batch& b : batches_) {
    if (clip && !b.bounds.intersects(*clip)) continue;
    use(b);
    glBindTexture(GL_TEXTURE_2D, b.tex);
    drawQuads(b.first, b.count);
    ++ctx_->draws.ui;
  }
  glBindVertexArray(0);
}

void UiRenderer::drawMarks(RenderContext& ctx) {
  ctx_ = &ctx;
  if (batches_.empty() || marks_.empty()) return;
  beginPass(true);
  for (size_t i = 0; i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    if (cutsPieces(b)) {
      // Its quads cut to the marked stars' quads in every mark, in one draw: their pixels
      // are the very ones the quads would cover under those scissors.
      const auto [first, n] = pieceRanges_[i];
      if (n == 0) continue;
      use(b);
      glBindTexture(GL_TEXTURE_2D, b.tex);
      glBindVertexArray(pieceQuads_.vao);
      glScissor(marksBounds_.x0, marksBounds_.y0, marksBounds_.x1 - marksBounds_.x0, marksBounds_.y1 - marksBounds_.y0);
      drawQuads(first, n);
      ++ctx_->draws.ui;
      glBindVertexArray(frameQuads_.vao);
      continue;
    }
    bool bound = false;
    for (size_t k = 0; k < marks_.size(); ++k) {
      if (!b.bounds.intersects(marks_[k])) continue;
      if (!bound) {
        use(b);
        glBindTexture(GL_TEXTURE_2D, b.tex);
        bound = true;
      }
      drawOverMark(b, k);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}

void UiRenderer::drawOverMark(const Batch& b, size_t mark) {
  // Over the marks a batch costs its whole area within the scissor, marked or not: each is
  // drawn only where it covers a marked star, and not at all when it covers none.
  const PixelRect c = coverOf(b, marks_[mark], *marked_);
  if (c.empty()) return;
  glScissor(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
  if (piecesPay(b, mark, c)) {
    // A picture over stars far apart: a draw under each star cut's scissor in place of one
    // over the box round all of them, whose every pixel the rasteriser would test. The cuts
    // are disjoint, so each marked pixel is drawn once, as it was in the box.
    for (const PixelRect& p : batchPieces_) {
      glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
      drawQuads(b.first, b.count);
      ++ctx_->draws.ui;
    }
    return;
  }
  drawQuads(b.first, b.count);
  ++ctx_->draws.ui;
}

void UiRenderer::drawImage(RenderContext& ctx, const Widget& w, const Image& img, const glm::vec4& tint) {
  glm::vec4 color = img.color * tint;
  color.a *= w.alpha;
  if (color.a <= 0.0f) return;
  ScreenRect r = w.rect;
  float scale = UiRect::canvasScale();
  float radius = std::max(img.cornerRadius, 0.0f) * scale;
  const Texture* tex = img.sprite ? img.sprite->texture.get() : nullptr;
  GLuint id = img.sprite ? ctx.textures.get(img.sprite->texture) : ctx.textures.white();
  // Asked only after textures.get(), which loads the pixels when it uploads. A sprite without a
  // usable picture counts as a plain panel from here on.
  bool hasPicture = tex && tex->width() > 0;
  if (hasPicture && img.preserveAspect) {
    float ta = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
    float ra = r.w / std::max(r.h, 1e-3f);
    // Fits the picture inside the rectangle and centres it. A 200x100 picture in a 100x100 box has
    // ta = 2 against ra = 1, so its height becomes 100 / 2 = 50 and y moves up by 25.
    if (ta > ra) {
      float h = r.w / ta;
      r.y += (r.h - h) * 0.5f;
      r.h = h;
    } else {
      float wd = r.h * ta;
      r.x += (r.w - wd) * 0.5f;
      r.w = wd;
    }
  }
  if (!hasPicture && radius > 0.0f && color.a > 0.85f) {
    // Solid rounded panels float on a soft shadow.
    float s = std::max(6.0f * scale * 2.0f, 2.0f);
    // Y points up, so subtracting from y moves the shadow down. At scale 1, s is 12: the shadow
    // sticks out 3 pixels on the left and right and 7.2 below, and its top edge stays 1.2 under
    // the panel's.
    ScreenRect sh{r.x - s * 0.25f, r.y - s * 0.6f, r.w + s * 0.5f, r.h + s * 0.5f};
    quad(sh, {0.0f, 0.0f, 0.02f, 0.28f * color.a}, ctx.textures.white(), radius + s * 0.5f, s);
  }
  // Only rounded panels without a picture get the sheen; a square one keeps 0, which leaves it to
  // the cheaper solid program.
  quad(r, color, id, radius, 1.0f, hasPicture ? 0.0f : (radius > 0.0f ? 0.12f : 0.0f));
}

void UiRenderer::drawText(RenderContext& ctx, const Widget& w, const Text& txt, const glm::vec4& tint, bool caret) {
  glm::vec4 color = txt.color * tint;
  color.a *= w.alpha;
  float scale = UiRect::canvasScale();
  glm::vec3 ls = w.go->transform().localScale();
  // Shrunk to nothing (a caption on a button popping up from scale 0): nothing to draw.
  if (std::fabs(ls.x) <= 1e-4f || std::fabs(ls.y) <= 1e-4f) return;
  float sy = std::fabs(ls.y);
  float sx = std::fabs(ls.x);
  int px = static_cast<int>(std::lround(txt.fontSize * scale));
  // Layout at the unscaled size; a wobble of the transform scales the finished quad.
  float boxW = w.rect.w / sx;
  const TextCache::Entry* e = nullptr;
  if (txt.overflow == TextOverflow::Shrink && boxW >= 8.0f) {
    // One line inside the rect, the end kept in view while it is typed into.
    const int minPx = static_cast<int>(std::lround(txt.minFontSize * scale));
    const auto& fit = ctx.texts.fitLine(txt.text, px, minPx, txt.bold, static_cast<int>(boxW),
                                        static_cast<int>(std::ceil(w.rect.h / sy)), caret);
    px = fit.pixelSize;
    e = ctx.texts.get(fit.text, px, txt.bold, 0, txt.align);
  } else {
    e = ctx.texts.get(txt.text, px, txt.bold, 0, txt.align);
    if (e && e->w > boxW + 1.0f && boxW >= 8.0f)
      e = ctx.texts.get(txt.text, px, txt.bold, static_cast<int>(boxW), txt.align);
  }
  float tw = e ? e->w * sx : 0.0f, th = e ? e->h * sy : ctx.texts.lineHeight(px, txt.bold) * sy;
  float x = w.rect.x;
  if (txt.align == TextAlign::Center) x += (w.rect.w - tw) * 0.5f;
  if (txt.align == TextAlign::Right) x += w.rect.w - tw;
  float y = w.rect.y + (w.rect.h - th) * 0.5f;
  if (std::fabs(sx - 1.0f) < 1e-3f && std::fabs(sy - 1.0f) < 1e-3f) {
    x = std::round(x);  // one texel per pixel: glyphs stay sharp
    y = std::round(y);
  }
  if (e && color.a > 0.0f) {
    if (luminance(color) > 0.55f) {
      // Light text gets a faint drop shadow so it reads over the bright parts of the scene.
      float o = std::max(1.0f, std::round(static_cast<float>(px) / 22.0f));
      quad({x + o * 0.5f, y - o, tw, th}, {0.0f, 0.0f, 0.05f, 0.45f * color.a}, e->id);
    }
    quad({x, y, tw, th}, color, e->id);
  }
  if (caret && std::fmod(ctx.time, 1.0f) < 0.55f) {
    float cw = std::max(2.0f, std::round(static_cast<float>(px) / 14.0f));
    float ch = static_cast<float>(ctx.texts.lineHeight(px, txt.bold)) * sy * 0.85f;
    float cx = e ? (txt.align == TextAlign::Right ? x + tw - cw : x + tw + cw * 0.5f) : x - cw * 0.5f;
    quad({std::round(cx), std::round(w.rect.y + (w.rect.h - ch) * 0.5f), cw, ch}, {color.r, color.g, color.b, txt.color.a * w.alpha},
         ctx.textures.white());
  }
}

void UiRenderer::prepare(RenderContext& ctx, std::optional<glm::vec2> mouse) {
  ctx_ = &ctx;
  widgets_.clear();
  const ScreenRect canvas = UiRect::canvasRect();
  for (const auto& r : engine().roots()) collect(*r, 1.0f, canvas);

  // The topmost raycast target under a hovering mouse shows its button as hovered.
  GameObject* hovered = nullptr;
  if (mouse)
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
      if (it->ui->raycastTarget && it->rect.contains(*mouse)) {
        hovered = it->go;
        break;
      }
    }

  for (const Program* p : {&solid_, &plain_, &masked_, &maskedSolid_}) {
    p->shader.use();
    glUniform2f(p->screen, static_cast<float>(ctx.width), static_cast<float>(ctx.height));
  }
  std::swap(frame_, lastFrame_);
  frame_.clear();
  batches_.clear();
  std::swap(drawn_, lastDrawn_);
  drawn_.clear();
  glBindVertexArray(frameQuads_.vao);
  for (const auto& w : widgets_) {
    GameObject& go = *w.go;
    Image* img = w.image;
    Text* txt = w.text;
    Button* button = w.button;
    glm::vec4 tint{1.0f};
    if (button && button->enabled) {
      button->hovered = (&go == hovered);
      if (!button->interactable)
        tint = {0.78f, 0.78f, 0.78f, 0.5f};
      else if (button->pressed)
        tint = {0.74f, 0.74f, 0.74f, 1.0f};
      else if (button->hovered)
        tint = {1.12f, 1.12f, 1.12f, 1.0f};
    }
    bool imageShown = img && img->enabled;
    if (imageShown) drawImage(ctx, w, *img, tint);
    if (txt && txt->enabled) {
      // The caret goes with the text a focused field shows (on this object or its parent).
      auto showsCaret = [txt](const InputField* f) { return f && f->enabled && f->focused && f->shownText() == txt; };
      bool caret = showsCaret(w.field) || (go.parent() && showsCaret(go.parent()->getComponent<InputField>()));
      drawText(ctx, w, *txt, imageShown ? glm::vec4(1.0f) : tint, caret);
    }
  }
  submit();
  glBindVertexArray(0);
  findDamage();
}

}  // namespace eng::gl
