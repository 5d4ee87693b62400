#include "engine/backend/sdl/gl/TranslucentCache.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace eng::gl {
namespace {

// Each fragment's lit colour with its texel's alpha, in the screen's precision (the blend
// takes the colour in it too); a pixel a layer catches no fragment on keeps the alpha 0 it
// was cleared to, which the mesh program's alpha cut drops as it drops a clear texel.
const char* kLayerFs = R"(
out vec4 fragColor;
void main() { fragColor = shade(); }
)";

// The screen's pixel `p` in the kept layers: the target's rows are mirrored in `uFlip` rows
// (0: not), and the layers keep its box from `uOrigin` on.
const char* kLayerPixel = R"(
uniform int uFlip;
uniform ivec2 uOrigin;
ivec2 layerPixel(ivec2 p) { return (uFlip > 0 ? ivec2(p.x, uFlip - 1 - p.y) : p) - uOrigin; }
)";

// A layer over the screen: the mesh program's own output, its alpha the texel's times the
// run's as the mesh program multiplies them.
const char* kBlendFs = R"(
uniform sampler2D uColour;
uniform float uAlpha;
uniform float uAlphaCut;
out vec4 fragColor;
void main() {
  vec4 c = texelFetch(uColour, layerPixel(ivec2(gl_FragCoord.xy)), 0);
  float a = c.a * uAlpha;
  if (a < uAlphaCut) discard;
  fragColor = vec4(c.rgb, a);
}
)";

// Storage for `id`: RGBA8 (the screen's precision), read texel by texel.
void allocateRgba8(GLuint id, int w, int h) {
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A target's side grown to hold `wanted`, in steps, so that a run moving about does not make
// the targets again at every size.
int grown(int have, int wanted) { return std::max(have, (wanted + 63) / 64 * 64); }

}  // namespace

bool TranslucentCache::init(GlFlavour flavour, const char* meshVs, const char* shadingFs, const char* screenVs) {
  const std::string layerFs = std::string(shadingFs) + kLayerFs;
  const std::string blendFs = std::string(kLayerPixel) + kBlendFs;
  if (!shade_.build(flavour, "translucent-layers", meshVs, layerFs.c_str()) ||
      !blend_.build(flavour, "translucent-blend", screenVs, blendFs.c_str()))
    return false;
  blend_.use();
  glUniform1i(blend_.uniform("uColour"), 0);
  alpha_ = blend_.uniform("uAlpha");
  alphaCut_ = blend_.uniform("uAlphaCut");
  blendFlip_ = blend_.uniform("uFlip");
  origin_ = blend_.uniform("uOrigin");
  glGenQueries(kMaxLayers + 1, queries_);
  return true;
}

void TranslucentCache::releaseScratch() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
  if (colour_) glDeleteTextures(1, &colour_);
  fbo_ = depthStencil_ = colour_ = 0;
  w_ = h_ = 0;
}

void TranslucentCache::releaseTargets() {
  releaseScratch();
  if (kept_[0]) glDeleteTextures(kMaxLayers, kept_);
  std::fill(std::begin(kept_), std::end(kept_), 0u);
  keptW_ = keptH_ = 0;
  built_.clear();
}

void TranslucentCache::release() {
  releaseTargets();
  if (queries_[0]) glDeleteQueries(kMaxLayers + 1, queries_);
  std::fill(std::begin(queries_), std::end(queries_), 0u);
  shade_.release();
  blend_.release();
  refused_.clear();
  usable_ = true;
}

bool TranslucentCache::ensureTargets(int w, int h) {
  if (fbo_ && w <= w_ && h <= h_) return true;
  w = grown(w_, w);
  h = grown(h_, h);
  releaseTargets();
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenTextures(1, &colour_);
  allocateRgba8(colour_, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!clearGlErrors() || !complete) {
    releaseTargets();
    usable_ = false;
    return false;
  }
  w_ = w;
  h_ = h;
  return true;
}

bool TranslucentCache::ensureKept(int w, int h) {
  if (kept_[0] && w <= keptW_ && h <= keptH_) return true;
  w = grown(keptW_, w);
  h = grown(keptH_, h);
  if (kept_[0]) glDeleteTextures(kMaxLayers, kept_);
  glGenTextures(kMaxLayers, kept_);
  for (GLuint id : kept_) allocateRgba8(id, w, h);
  if (!clearGlErrors()) {
    glDeleteTextures(kMaxLayers, kept_);
    std::fill(std::begin(kept_), std::end(kept_), 0u);
    keptW_ = keptH_ = 0;
    usable_ = false;
    return false;
  }
  keptW_ = w;
  keptH_ = h;
  return true;
}

glm::mat4 TranslucentCache::viewProj(const glm::mat4& screenViewProj) const {
  // Mirrored rows by mirrored clip-space heights: the same window positions, to the bit, as
  // a driver's own upside-down viewport gives.
  return flip_ ? glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) * screenViewProj : screenViewProj;
}

bool TranslucentCache::beginBuild(const PixelRect& box, int screenW, int screenH, bool flipped) {
  built_.clear();
  // From the screen's corner to the far corner of the box, as the rows lie in the layers
  // (a driver fills a new target whole, so they take no more memory than that).
  flip_ = flipped ? screenH : 0;
  if (!usable_ || box.empty() || !ensureTargets(box.x1, flip_ ? flip_ - box.y0 : box.y1) ||
      !ensureKept(box.x1 - box.x0, box.y1 - box.y0))
    return false;
  box_ = box;
  layers_ = 0;
  overflow_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, screenW, screenH);
  glEnable(GL_SCISSOR_TEST);
  const PixelRect b = targetBox();
  glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  return true;
}

void TranslucentCache::beginLayer(int layer) {
  // As the translucent pass draws (see SceneRenderer's drawOpaque and drawItems), with the
  // winding mirrored along with the rows.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(flip_ ? GL_CCW : GL_CW);
  // The last round only looks for a fragment past the layers kept.
  const bool look = layer == kMaxLayers;
  glColorMask(!look, !look, !look, !look);
  if (!look) {
    static const float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, kNone);
  }
  glStencilMask(0xFF);
  static const GLint kZero = 0;
  glClearBufferiv(GL_STENCIL, 0, &kZero);
  // Every fragment counts itself, whether it passes the depth test or not; the one that
  // finds the count at the layer's number is the layer's, where it passes.
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, layer, 0xFF);
  glStencilOp(GL_INCR, GL_INCR, GL_INCR);
  glBeginQuery(GL_ANY_SAMPLES_PASSED, queries_[layer]);
  shade_.use();
}

bool TranslucentCache::endLayer(int layer) {
  glEndQuery(GL_ANY_SAMPLES_PASSED);
  if (layer < kMaxLayers) {
    // The box, rows as in the target, to the layer's own texture, copied within the driver:
    // no copy of the box stays in memory of ours.
    const PixelRect b = targetBox();
    glBindTexture(GL_TEXTURE_2D, kept_[layer]);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  }
  // Every layer is drawn: one whose fragments all fail the depth test may still have a next
  // one, and the answers are read once, after the last.
  return layer < kMaxLayers;
}

bool TranslucentCache::endBuild(const std::vector<uint32_t>& key, GLuint screenFbo) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
  for (int i = 0; i <= kMaxLayers; ++i) {
    GLuint any = 0;
    glGetQueryObjectuiv(queries_[i], GL_QUERY_RESULT, &any);
    if (any && i < kMaxLayers) layers_ = i + 1;
    if (any && i == kMaxLayers) overflow_ = true;
  }
  // The build's own targets are needed for the few milliseconds of a build, after each move
  // of the run; kept, they would hold about 2 MB for the rest of the game (as far as the
  // screen's top when the rows lie mirrored).
  releaseScratch();
  if (!clearGlErrors() || overflow_) {
    if (overflow_) refused_ = key;
    return false;
  }
  built_ = key;
  return true;
}

void TranslucentCache::draw(float alpha, float alphaCut, const PixelRect* clip, GLuint quad) const {
  const PixelRect r = clip ? (box_ & *clip) : box_;
  glDisable(GL_DEPTH_TEST);
  if (r.empty() || layers_ == 0) return;
  blend_.use();
  glUniform1f(alpha_, alpha);
  glUniform1f(alphaCut_, alphaCut);
  glUniform1i(blendFlip_, flip_);
  const PixelRect b = targetBox();
  glUniform2i(origin_, b.x0, b.y0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(quad);
  for (int i = 0; i < layers_; ++i) {
    glBindTexture(GL_TEXTURE_2D, kept_[i]);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  if (clip)
    glScissor(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
  else
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace eng::gl
