#include "engine/backend/sdl/gl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/CachedLayer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/WorldText.h"

namespace eng::gl {
namespace {

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance (see GpuMesh).
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMat;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out float vEmission;
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = aNormalMat * aNormal;
  vUv = aUv;
  vColor = aColor;
  vEmission = aEmission;
  gl_Position = uViewProj * w;
}
)";

// Warm key light from the front and above, a sky/ground ambient, a cool rim on silhouettes,
// a small highlight, and a fade into the backdrop with distance so the far side of the ring
// recedes.
const char* kMeshShadingFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in float vEmission;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uRim;
uniform vec3 uFogColor;
uniform vec3 uFog;
// The fragment's lit colour, and its texel's alpha.
vec4 shade() {
  vec4 texel = texture(uTex, vUv);
  vec3 albedo = texel.rgb * vColor.rgb;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCamPos - vWorld);
  float nl = dot(n, uKeyDir);
  float diffuse = max(nl, 0.0);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 h = normalize(uKeyDir + v);
  float shine = pow(max(dot(n, h), 0.0), 40.0) * step(0.0, nl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0);
  vec3 c = albedo * (ambient + uKeyColor * diffuse) + uKeyColor * shine * 0.3 + uRim * rim;
  c += albedo * vEmission;
  // Soft shoulder instead of a hard clip, so brightly lit faces keep their shading.
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + (1.0 - exp(-over * 5.0)) * 0.2;
  float fog = smoothstep(uFog.x, uFog.y, distance(uCamPos, vWorld)) * uFog.z;
  return vec4(mix(c, uFogColor, fog), texel.a);
}
)";

const char* kMeshMainFs = R"(
uniform float uAlphaCut;
out vec4 fragColor;
void main() {
  vec4 lit = shade();
  float a = lit.a * vColor.a;
  if (a < uAlphaCut) discard;
  fragColor = vec4(lit.rgb, a);
}
)";

// Opaque meshes whose texture is opaque in every texel and whose colour is too: no fragment
// can fall under the cut, and each covers what lies behind it whole. Without a discard a
// software rasteriser tests depth before it shades, so what the board hides is never lit.
const char* kMeshSolidFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(shade().rgb, 1.0); }
)";

const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPos;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kSpriteFs = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * uColor * vColor;
  if (c.a < 0.004) discard;
  float fog = smoothstep(uFog.x, uFog.y, distance(uCamPos, vWorld)) * uFog.z;
  fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

// The backdrop as a coarse grid whose vertices carry the colour (vertical gradient, a soft
// glow behind the middle of the screen, a vignette): the fragment stage only passes the
// colour on, which matters on software rasterisers where every full-screen effect costs
// milliseconds.
const char* kBackdropVs = R"(
layout(location = 0) in vec2 aPos;
uniform vec2 uAspect;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uGlow;
out vec3 vColor;
void main() {
  vec2 uv = aPos;
  vec3 c = mix(uBottom, uTop, smoothstep(0.0, 1.0, uv.y));
  vec2 q = (uv - vec2(0.5, 0.56)) * uAspect;
  c += uGlow * exp(-dot(q, q) * 7.0);
  vec2 vq = uv - 0.5;
  c *= 1.0 - dot(vq, vq) * 0.7;
  vColor = c;
  gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kBackdropFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Faint stars: small round dots that twinkle, brighter towards the top of the screen.
const char* kStarVs = R"(
layout(location = 0) in vec2 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aSeed;
uniform vec2 uPixel;
uniform float uTime;
uniform float uZ;  // 0; -1 (depth 0) marks the stars' pixels for the interface
out vec2 vLocal;
out float vBright;
void main() {
  float size = 1.2 + 2.2 * aSeed.x;
  vLocal = aCorner;
  float twinkle = 0.6 + 0.4 * sin(uTime * (0.7 + 2.5 * aSeed.y) + aSeed.x * 60.0);
  vBright = twinkle * smoothstep(0.2, 0.95, aCentre.y) * (0.35 + 0.65 * aSeed.x);
  vec2 p = aCentre * 2.0 - 1.0 + aCorner * size * uPixel * 2.0;
  gl_Position = vec4(p, uZ, 1.0);
}
)";

// Over a cached layer they show only where its alpha says backdrop (0), not where it holds
// the board (1); without one the mask is a single clear texel.
const char* kStarFs = R"(
in vec2 vLocal;
in float vBright;
uniform sampler2D uMask;
uniform vec2 uPixel;
out vec4 fragColor;
void main() {
  float a = clamp(1.0 - length(vLocal), 0.0, 1.0) * vBright * 0.8;
  a *= 1.0 - texture(uMask, gl_FragCoord.xy * uPixel).a;
  fragColor = vec4(0.85, 0.9, 1.0, a);
}
)";

// The stars' quads again, each pixel as the picture under the stars has it (the cached layer,
// which holds the backdrop too; opaque outside the board as the backdrop draws it), so the
// stars can be blended anew over an older frame. Depth 0.5 marks their pixels.
const char* kStarBackFs = R"(
uniform sampler2D uMask;
uniform ivec4 uBoard;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 c = texelFetch(uMask, p, 0);
  bool board = p.x >= uBoard.x && p.y >= uBoard.y && p.x < uBoard.z && p.y < uBoard.w;
  fragColor = board ? c : vec4(c.rgb, 1.0);
}
)";

// The layer's pixels over the board only: beside it the gradient is drawn as the whole frame
// draws it (a multisampled target mixes the grid's triangles along their edges, which the
// layer's single-sampled copy of the gradient does not).
const char* kLayerCopyFs = R"(
uniform sampler2D uMask;
uniform ivec4 uBoard;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (p.x < uBoard.x || p.y < uBoard.y || p.x >= uBoard.z || p.y >= uBoard.w) discard;
  fragColor = texelFetch(uMask, p, 0);
}
)";

const char* kScreenVs = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0); }
)";

// The layer's depth, pixel for pixel, into the target's depth buffer (colour writes off). A
// draw instead of a depth blit: a software rasteriser blits depth through a draw of its own
// that switches framebuffers twice, which costs more than the copy itself. `uFlip`: the
// target's rows mirrored in that many rows (the translucent layers'), or 0.
const char* kLayerDepthFs = R"(
uniform sampler2D uDepth;
uniform int uFlip;
out vec4 fragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (uFlip > 0) p.y = uFlip - 1 - p.y;
  gl_FragDepth = texelFetch(uDepth, p, 0).r;
  fragColor = vec4(0.0);
}
)";



}  // namespace

SceneRenderer::Lighting SceneRenderer::lightingFor(const glm::mat4& camToWorld, const glm::vec4& clear) {
  Lighting l;
  glm::vec3 pos = glm::vec3(camToWorld[3]);
  // The key light comes from behind the viewer's shoulder and above, whatever way the camera
  // points, so what faces the player is lit and what faces away falls into shade.
  glm::vec3 back = glm::vec3(camToWorld[2]);
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0, 0, 1);
  // Minus: the camera's +x shows on the screen's left (see Camera), the light stays on the right.
  glm::vec3 right = -glm::normalize(glm::cross(glm::vec3(0, 1, 0), back));
  l.keyDir = glm::normalize(back * 0.8f + glm::vec3(0, 1, 0) * 0.6f + right * 0.15f);
  l.keyColor = glm::vec3(1.0f, 0.92f, 0.8f) * 0.95f;
  l.sky = glm::vec3(0.27f, 0.29f, 0.4f);
  l.ground = glm::vec3(0.12f, 0.1f, 0.15f);
  l.rim = glm::vec3(0.25f, 0.35f, 0.7f) * 0.3f;
  glm::vec3 c = glm::vec3(clear);
  l.backTop = c * 0.55f;
  l.backBottom = glm::mix(c, glm::vec3(0.26f, 0.15f, 0.38f), 0.55f) * 1.15f;
  l.glow = glm::vec3(0.16f, 0.14f, 0.24f);
  l.fogColor = glm::mix(l.backTop, l.backBottom, 0.55f) + l.glow * 0.4f;
  // The scene's centre of interest is the world origin: start the fade a little in front of it.
  float d = glm::length(pos);
  l.fog = glm::vec3(std::max(d - 1.0f, 0.5f), std::max(d + 4.0f, 4.0f), 0.62f);
  return l;
}

bool SceneRenderer::init(RenderContext& ctx) {
  // What a rectangle draws of the items over the layer: a handful, room for more up front.
  clipOpaque_.reserve(32);
  clipTrans_.reserve(32);
  // A frame is drawn in parts of at most 24 rectangles (see Renderer::render), whole beyond.
  depthRects_.reserve(32);
  rectVerts_.reserve(32 * 12);
  if (!backdrop_.build(ctx.flavour, "backdrop", kBackdropVs, kBackdropFs)) return false;
  if (!stars_.build(ctx.flavour, "stars", kStarVs, kStarFs)) return false;
  stars_.use();
  glUniform1i(stars_.uniform("uMask"), 0);
  {
    const uint8_t clearTexel[4] = {0, 0, 0, 0};
    noMask_ = uploadRgba(clearTexel, 1, 1, 1, false, false);
  }
  bu_ = {backdrop_.uniform("uAspect"), backdrop_.uniform("uTop"), backdrop_.uniform("uBottom"), backdrop_.uniform("uGlow"),
         stars_.uniform("uPixel"), stars_.uniform("uTime")};
  buildBackdrop();
  // Streamed quads: position, uv, colour.
  stream_.create(nullptr, 0, 9 * sizeof(float), {{3, 0}, {2, 3 * sizeof(float)}, {4, 5 * sizeof(float)}});
  // Streamed screen rectangles, in the screen quad's units (0..1 of the screen).
  screenRects_.create(nullptr, 0, 0, {{2, 0}});
  return true;
}

bool SceneRenderer::complete(RenderContext& ctx) {
  static const std::string meshFs = std::string(kMeshShadingFs) + kMeshMainFs;
  if (!mesh_.build(ctx.flavour, "mesh", kMeshVs, meshFs.c_str())) return false;
  static const std::string solidFs = std::string(kMeshShadingFs) + kMeshSolidFs;
  if (!meshSolid_.build(ctx.flavour, "mesh-solid", kMeshVs, solidFs.c_str())) return false;
  msu_ = meshUniforms(meshSolid_);
  meshSolid_.use();
  glUniform1i(msu_.tex, 0);
  transCacheOk_ = kept_ && transCache_.init(ctx.flavour, kMeshVs, kMeshShadingFs, kScreenVs);
  if (!transCacheOk_) transCache_.release();
  if (!sprite_.build(ctx.flavour, "sprite", kSpriteVs, kSpriteFs)) return false;
  if (!starBack_.build(ctx.flavour, "star-back", kStarVs, kStarBackFs)) return false;
  if (!layerCopy_.build(ctx.flavour, "layer-copy", kScreenVs, kLayerCopyFs)) return false;
  layerCopy_.use();
  glUniform1i(layerCopy_.uniform("uMask"), 0);
  layerCopyBoard_ = layerCopy_.uniform("uBoard");
  if (!layerDepthCopy_.build(ctx.flavour, "layer-depth", kScreenVs, kLayerDepthFs)) return false;
  layerDepthCopy_.use();
  glUniform1i(layerDepthCopy_.uniform("uDepth"), 0);
  layerDepthFlip_ = layerDepthCopy_.uniform("uFlip");
  starBack_.use();
  glUniform1i(starBack_.uniform("uMask"), 0);
  starBackBoard_ = starBack_.uniform("uBoard");
  starBackPixel_ = starBack_.uniform("uPixel");
  starBackTime_ = starBack_.uniform("uTime");
  glUniform1f(starBack_.uniform("uZ"), -1.0f);
  mu_ = meshUniforms(mesh_);
  if (transCacheOk_) {
    tu_ = meshUniforms(transCache_.shading());
    transCache_.shading().use();
    glUniform1i(tu_.tex, 0);
  }
  su_ = {sprite_.uniform("uViewProj"), sprite_.uniform("uTex"),      sprite_.uniform("uColor"),
        sprite_.uniform("uCamPos"),   sprite_.uniform("uFogColor"), sprite_.uniform("uFog")};
  // Both programs sample texture unit 0 only.
  mesh_.use();
  glUniform1i(mu_.tex, 0);
  sprite_.use();
  glUniform1i(su_.tex, 0);
  glGenBuffers(1, &instances_);
  for (const auto& [name, data] : libraryMeshes()) meshes_[name].upload(data, instances_);
  return true;
}

void SceneRenderer::release() {
  releaseLayer();
  layerUsable_ = true;
  if (noMask_) glDeleteTextures(1, &noMask_);
  noMask_ = 0;
  mesh_.release();
  meshSolid_.release();
  sprite_.release();
  backdrop_.release();
  stars_.release();
  starBack_.release();
  layerCopy_.release();
  layerDepthCopy_.release();
  transCache_.release();
  transCacheOk_ = false;
  screenQuad_.release();
  meshes_.clear();
  if (instances_) glDeleteBuffers(1, &instances_);
  instances_ = 0;
  grid_.release();
  starField_.release();
  stream_.release();
  screenRects_.release();
}

void SceneRenderer::collect(const GameObject& go, const glm::mat4& parent, bool inLayer) {
  if (!go.activeSelf() || go.destroyed()) return;
  glm::mat4 world = parent * go.transform().localMatrix();
  for (const auto& c : go.components())
    if (c->enabled && componentAs<const CachedLayer>(c.get())) inLayer = true;
  for (const auto& c : go.components()) {
    if (!c->enabled) continue;
    if (auto* mr = componentAs<const MeshRenderer>(c.get())) {
      auto it = meshes_.find(mr->mesh);
      if (it == meshes_.end()) continue;
      Item item{Item::Mesh};
      item.mesh = &it->second;
      item.model = world;
      item.renderer = mr;
      glm::vec4 centre = view_ * world * glm::vec4(it->second.data()->centre, 1.0f);
      item.depth = -centre.z;
      (translucent(mr->material) ? trans_ : inLayer ? layerItems_ : opaque_).push_back(item);
    } else if (auto* ps = componentAs<const ParticleSystem>(c.get())) {
      if (ps->particles().empty()) continue;
      Item item{Item::Particles};
      item.particles = ps;
      glm::vec3 sum(0.0f);
      for (auto& p : ps->particles()) sum += p.position;
      item.depth = -(view_ * glm::vec4(sum / static_cast<float>(ps->particles().size()), 1.0f)).z;
      trans_.push_back(item);
    } else if (auto* wt = componentAs<const WorldText>(c.get())) {
      if (wt->text.empty()) continue;
      Item item{Item::Label};
      item.label = wt;
      item.model = world;
      item.depth = -(view_ * world[3]).z;
      trans_.push_back(item);
    }
  }
  for (int i = 0; i < go.childCount(); ++i) collect(go.child(i), world, inLayer);
}

void SceneRenderer::buildBackdrop() {
  // Grid: kGridX x kGridY cells over the screen, in 0..1 coordinates.
  std::vector<float> grid;
  for (int y = 0; y <= kGridY; ++y)
    for (int x = 0; x <= kGridX; ++x) grid.insert(grid.end(), {static_cast<float>(x) / kGridX, static_cast<float>(y) / kGridY});
  std::vector<uint16_t> idx;
  for (int y = 0; y < kGridY; ++y)
    for (int x = 0; x < kGridX; ++x) {
      auto a = static_cast<uint16_t>(y * (kGridX + 1) + x), b = static_cast<uint16_t>(a + 1);
      auto c = static_cast<uint16_t>(a + kGridX + 1), d = static_cast<uint16_t>(c + 1);
      idx.insert(idx.end(), {a, b, d, a, d, c});
    }
  grid_.create(grid.data(), grid.size() * sizeof(float), 0, {{2, 0}}, idx.data(), idx.size() * sizeof(uint16_t));
  gridCount_ = static_cast<GLsizei>(idx.size());

  // Stars: the same sky every run (a fixed little generator, not the game's random numbers).
  uint32_t state = 0x9E3779B9u;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0x1000000);
  };
  std::vector<float> stars;
  const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < kStars; ++i) {
    glm::vec2 c{next(), next()};
    float s1 = next(), s2 = next();
    s1 *= s1;  // mostly small ones
    starAt_[i] = {c.x, c.y, 1.2f + 2.2f * s1};  // as the star program sizes it
    // Its brightness fades to nothing at a fifth of the height: below, it adds 0 to any pixel.
    starShows_[i] = c.y > 0.2f;
    starLive_[i] = starShows_[i];
    for (auto& k : corners) stars.insert(stars.end(), {c.x, c.y, k.x, k.y, s1, s2});
  }
  const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  screenQuad_.create(quad, sizeof quad, 0, {{2, 0}});
  // Centre, corner, seed.
  // Indexed, so that a frame drawn in parts draws each part's stars only (see planStars).
  std::vector<uint16_t> every(kStars * 6);
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint16_t>(i);
  starField_.create(stars.data(), stars.size() * sizeof(float), 6 * sizeof(float),
                    {{2, 0}, {2, 2 * sizeof(float)}, {2, 4 * sizeof(float)}}, every.data(), every.size() * sizeof(uint16_t));
}

void SceneRenderer::drawGradient(RenderContext& ctx, const Lighting& l, const PixelRect* clip) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  backdrop_.use();
  float aspect = ctx.height > 0 ? static_cast<float>(ctx.width) / static_cast<float>(ctx.height) : 1.0f;
  glUniform2f(bu_.aspect, aspect, 1.0f);
  glUniform3fv(bu_.top, 1, glm::value_ptr(l.backTop));
  glUniform3fv(bu_.bottom, 1, glm::value_ptr(l.backBottom));
  glUniform3fv(bu_.glow, 1, glm::value_ptr(l.glow));
  glBindVertexArray(grid_.vao);
  // The cells lie on the screen's axes, a row of them after another in the indices: the rows
  // that reach the clip (a row more each side) cover its every pixel with the triangles a
  // whole draw covers it with, and a software rasteriser then shades and sets up only those
  // (all 24 rows cost a small damaged rectangle more than the rest of its backdrop).
  GLsizei first = 0, count = gridCount_;
  if (clip && ctx.height > 0) {
    const int row0 = std::clamp(clip->y0 * kGridY / ctx.height - 1, 0, kGridY);
    const int row1 = std::clamp((clip->y1 * kGridY + ctx.height - 1) / ctx.height + 1, row0, kGridY);
    const GLsizei perRow = gridCount_ / kGridY;
    first = row0 * perRow;
    count = (row1 - row0) * perRow;
  }
  const auto offset = static_cast<uintptr_t>(first) * sizeof(uint16_t);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
  ++ctx.draws.sceneOther;
}

void SceneRenderer::drawStars(RenderContext& ctx, GLuint mask, int range) {
  if (range >= 0 && starRanges_[static_cast<size_t>(range)].second == 0) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glBindTexture(GL_TEXTURE_2D, mask);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  stars_.use();
  glUniform2f(bu_.pixel, 1.0f / static_cast<float>(std::max(ctx.width, 1)), 1.0f / static_cast<float>(std::max(ctx.height, 1)));
  glUniform1f(bu_.time, ctx.time);
  glBindVertexArray(starField_.vao);
  if (range < 0) {
    glDrawArrays(GL_TRIANGLES, 0, kStars * 6);
  } else {
    const auto& [first, count] = starRanges_[static_cast<size_t>(range)];
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(first * sizeof(uint16_t)));
  }
  ++ctx.draws.sceneOther;
  glDisable(GL_BLEND);
}

void SceneRenderer::uploadInstances(bool withLayer) {
  // Every mesh of the frame in the order the passes draw them, uploaded once: a buffer filled
  // again between draws makes the driver copy or wait each time.
  instanceData_.clear();
  GLsizei n = 0;
  auto add = [&](std::vector<Item>& items) {
    for (Item& it : items) {
      if (it.kind != Item::Mesh) continue;
      it.instance = n++;
      const Material& m = it.renderer->material;
      const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
      const float* model = glm::value_ptr(it.model);
      const float* normal = glm::value_ptr(nm);
      instanceData_.insert(instanceData_.end(), model, model + 16);
      instanceData_.insert(instanceData_.end(), normal, normal + 9);
      instanceData_.insert(instanceData_.end(), {m.color.r, m.color.g, m.color.b, m.color.a, m.emission});
    }
  };
  if (withLayer) add(layerItems_);
  add(opaque_);
  add(trans_);
  if (instanceData_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);
}

size_t SceneRenderer::runEnd(RenderContext& ctx, const std::vector<Item>& items, size_t start) const {
  const Item& first = items[start];
  const GLuint tex = ctx.textures.get(first.renderer->material.mainTexture);
  size_t i = start;
  for (; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.kind != Item::Mesh || it.mesh != first.mesh || it.instance != first.instance + static_cast<GLsizei>(i - start)) break;
    if (i != start && ctx.textures.get(it.renderer->material.mainTexture) != tex) break;
  }
  return i;
}

void SceneRenderer::drawMeshRun(RenderContext& ctx, const std::vector<Item>& items, size_t& i) {
  // Consecutive meshes of one shape and one texture go in one instanced draw: instances are
  // drawn in their order, so the order the passes sorted them in holds.
  const Item& first = items[i];
  const size_t end = runEnd(ctx, items, i);
  glBindTexture(GL_TEXTURE_2D, ctx.textures.get(first.renderer->material.mainTexture));
  first.mesh->draw(first.instance, static_cast<GLsizei>(end - i));
  i = end;
}

void SceneRenderer::streamQuads(const std::vector<float>& verts) {
  glBindVertexArray(stream_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, stream_.vbo);
  // Fresh storage each time, of the size of the quads (a label's are a few hundred bytes):
  // no stall on the last draw still reading it, and a software driver allocates and clears
  // no more than that.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size() / 9));
}

namespace {
void pushQuad(std::vector<float>& v, const glm::vec3& c, const glm::vec3& ax, const glm::vec3& ay, const glm::vec4& col) {
  // Corners centre ± ax ± ay; uv v = 0 at the top.
  const glm::vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
  const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int k : {0, 1, 2, 0, 2, 3}) {
    v.insert(v.end(), {p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, col.r, col.g, col.b, col.a});
  }
}
}  // namespace

void SceneRenderer::drawParticles(RenderContext& ctx, const Item& it) {
  const ParticleSystem& ps = *it.particles;
  // Back to front within the burst.
  order_.clear();
  for (size_t i = 0; i < ps.particles().size(); ++i)
    order_.push_back({(view_ * glm::vec4(ps.particles()[i].position, 1.0f)).z, i});
  std::sort(order_.begin(), order_.end());
  scratch_.clear();
  for (auto& [z, i] : order_) {
    const auto& p = ps.particles()[i];
    float k = p.maxLife > 0 ? std::clamp(p.life / p.maxLife, 0.0f, 1.0f) : 0.0f;
    float size = p.size * std::min(1.0f, k / 0.4f + 0.25f);
    float alpha = std::min(1.0f, k / 0.3f);
    // Each fragment tumbles at its own rate, so a burst looks like debris, not a grid of cards.
    float spin = (static_cast<float>(i % 7) - 3.0f) * 2.1f * (p.maxLife - p.life) + static_cast<float>(i) * 0.9f;
    glm::vec3 ax = (camRight_ * std::cos(spin) + camUp_ * std::sin(spin)) * (size * 0.5f);
    glm::vec3 ay = (-camRight_ * std::sin(spin) + camUp_ * std::cos(spin)) * (size * 0.5f);
    pushQuad(scratch_, p.position, ax, ay, {1, 1, 1, alpha});
  }
  glm::vec4 col = ps.material.color;
  col = glm::vec4(glm::vec3(col) * (1.0f + ps.material.emission), col.a);
  glUniform4fv(su_.color, 1, glm::value_ptr(col));
  glBindTexture(GL_TEXTURE_2D, ctx.textures.get(ps.material.mainTexture));
  streamQuads(scratch_);
  ++ctx.draws.sceneOther;
}

void SceneRenderer::drawLabel(RenderContext& ctx, const Item& it, float pixelsPerUnitAtOne) {
  const WorldText& wt = *it.label;
  float depth = std::max(it.depth, 0.1f);
  // Render the glyphs at about the size they cover on screen, in steps, so the label is crisp
  // without a new texture for every small change of distance.
  float linePixels = wt.height * pixelsPerUnitAtOne / depth;
  int px = std::clamp(static_cast<int>(std::lround(linePixels / 4.0f)) * 4, 8, 256);
  const TextCache::Entry* e = ctx.texts.get(wt.text, px, true, 0, TextAlign::Center);
  if (!e || e->lineHeight <= 0) return;
  float unitsPerPixel = wt.height / static_cast<float>(e->lineHeight);
  glm::vec3 scale{glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])), 1.0f};
  glm::vec3 ax = camRight_ * (e->w * unitsPerPixel * 0.5f * scale.x);
  glm::vec3 ay = camUp_ * (e->h * unitsPerPixel * 0.5f * scale.y);
  scratch_.clear();
  pushQuad(scratch_, glm::vec3(it.model[3]), ax, ay, {1, 1, 1, 1});
  glUniform4fv(su_.color, 1, glm::value_ptr(wt.color));
  glBindTexture(GL_TEXTURE_2D, e->id);
  streamQuads(scratch_);
  ++ctx.draws.sceneOther;
}

void SceneRenderer::setFrameUniforms(const Lighting& l) {
  // The sprite program's frame uniforms hold however often the translucent pass switches to it.
  sprite_.use();
  glUniformMatrix4fv(su_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform3fv(su_.camPos, 1, glm::value_ptr(camPos_));
  glUniform3fv(su_.fogColor, 1, glm::value_ptr(l.fogColor));
  glUniform3fv(su_.fog, 1, glm::value_ptr(l.fog));

  meshSolid_.use();
  setMeshUniforms(msu_, viewProj_, l);
  mesh_.use();
  setMeshUniforms(mu_, viewProj_, l);
}

SceneRenderer::MeshUniforms SceneRenderer::meshUniforms(const Shader& s) {
  return {s.uniform("uViewProj"), s.uniform("uTex"),      s.uniform("uAlphaCut"), s.uniform("uCamPos"),
          s.uniform("uKeyDir"),   s.uniform("uKeyColor"), s.uniform("uSky"),      s.uniform("uGround"),
          s.uniform("uRim"),      s.uniform("uFogColor"), s.uniform("uFog")};
}

void SceneRenderer::setMeshUniforms(const MeshUniforms& u, const glm::mat4& viewProj, const Lighting& l) const {
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(u.camPos, 1, glm::value_ptr(camPos_));
  glUniform3fv(u.keyDir, 1, glm::value_ptr(l.keyDir));
  glUniform3fv(u.keyColor, 1, glm::value_ptr(l.keyColor));
  glUniform3fv(u.sky, 1, glm::value_ptr(l.sky));
  glUniform3fv(u.ground, 1, glm::value_ptr(l.ground));
  glUniform3fv(u.rim, 1, glm::value_ptr(l.rim));
  glUniform3fv(u.fogColor, 1, glm::value_ptr(l.fogColor));
  glUniform3fv(u.fog, 1, glm::value_ptr(l.fog));
}

void SceneRenderer::drawOpaque(RenderContext& ctx, std::vector<Item>& items, int& counter) {
  // Front to back, as sorted (cheaper: hidden fragments fail the depth test). Depth writes on; cut-out
  // texels (alpha near 0) are dropped, the rest blends. Needs the mesh program in use.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The mirrored projection (see Camera) turns outward faces clockwise on screen.
  glFrontFace(GL_CW);
  glDepthMask(GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUniform1f(mu_.alphaCut, 0.02f);
  // A run of solid meshes (see kMeshSolidFs) writes what the blend of an alpha of 1 would.
  bool solidInUse = false;
  for (size_t i = 0; i < items.size(); ++counter) {
    const size_t end = runEnd(ctx, items, i);
    bool solid = ctx.textures.opaque(ctx.textures.get(items[i].renderer->material.mainTexture));
    for (size_t k = i; k < end && solid; ++k) solid = items[k].renderer->material.color.a >= 1.0f;
    if (solid != solidInUse) {
      solidInUse = solid;
      (solid ? meshSolid_ : mesh_).use();
      if (solid)
        glDisable(GL_BLEND);
      else
        glEnable(GL_BLEND);
    }
    drawMeshRun(ctx, items, i);
  }
  if (solidInUse) {
    mesh_.use();
    glEnable(GL_BLEND);
  }
}

bool SceneRenderer::prepare(RenderContext& ctx, Part part) {
  Camera* cam = Camera::main();
  clear_ = cam ? cam->clearColor : glm::vec4(0.05f, 0.06f, 0.12f, 1.0f);
  glm::mat4 camWorld = cam ? cam->transform().localToWorld() : glm::mat4(1.0f);
  light_ = lightingFor(camWorld, clear_);
  std::swap(looks_, lastLooks_);
  looks_.clear();
  damage_.clear();
  hasCamera_ = cam && ctx.width > 0 && ctx.height > 0 && part != Part::Backdrop;
  gradientOnly_ = part == Part::Backdrop;
  if (!hasCamera_) {
    layered_ = false;
    return false;
  }

  float aspect = static_cast<float>(ctx.width) / static_cast<float>(ctx.height);
  view_ = glm::inverse(camWorld);  // what Camera::view() gives
  viewProj_ = cam->projection(aspect) * view_;
  camPos_ = glm::vec3(camWorld[3]);
  camRight_ = -glm::vec3(camWorld[0]);  // the projection mirrors x (see Camera)
  camUp_ = glm::vec3(camWorld[1]);
  pixelsPerUnitAtOne_ = static_cast<float>(ctx.height) / (2.0f * std::tan(glm::radians(cam->fieldOfView) * 0.5f));
  // Once a frame: the layer, the whole frame and each of its rectangles draw with these.
  setFrameUniforms(light_);

  opaque_.clear();
  trans_.clear();
  layerItems_.clear();
  for (const auto& r : engine().roots()) collect(*r, glm::mat4(1.0f), false);
  // Translucent back to front, equals in the scene's order (a stable sort would take a
  // buffer from the heap each frame); numbered for it here, uploadInstances numbers them again.
  for (size_t i = 0; i < trans_.size(); ++i) trans_[i].instance = static_cast<GLsizei>(i);
  std::sort(trans_.begin(), trans_.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth || (a.depth == b.depth && a.instance < b.instance); });
  glActiveTexture(GL_TEXTURE0);

  layered_ = !layerItems_.empty() && part == Part::Full && prepareLayer(ctx);
  const LayerChange change = layered_ ? layerChange(ctx, clear_) : LayerChange::None;
  const bool rebuild = change != LayerChange::None;
  if (!layered_) opaque_.insert(opaque_.end(), layerItems_.begin(), layerItems_.end());
  auto frontToBack = [](const Item& a, const Item& b) { return a.depth < b.depth; };
  if (rebuild) {
    std::sort(layerItems_.begin(), layerItems_.end(), frontToBack);
    // Outside the board's rectangle the layer holds nothing but the gradient.
    if (!screenBounds(ctx, layerItems_, {}, layerRect_)) layerRect_ = {};
  }
  if (change == LayerChange::Part) {
    // Drawn again within the changed rectangle only, with every mesh reaching into it in the
    // same order as a whole rebuild: its pixels come out as that would draw them.
    const PixelRect& d = layerDamage_;
    layerItems_.erase(std::remove_if(layerItems_.begin(), layerItems_.end(),
                                     [&](const Item& it) {
                                       PixelRect r;
                                       return itemRect(ctx, it, r) && !r.intersects(d);
                                     }),
                      layerItems_.end());
  }
  if (kept_) {
    std::sort(opaque_.begin(), opaque_.end(), frontToBack);
  } else {
    // On the plain path the meshes of one shape and texture go together, front to back
    // among themselves: one instanced draw each, where depth order alone breaks the board
    // into a draw every few boxes. Opaque fragments keep the nearest whatever the order.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
      const void* ta = a.renderer->material.mainTexture.get();
      const void* tb = b.renderer->material.mainTexture.get();
      if (a.mesh != b.mesh) return std::less<const void*>()(a.mesh, b.mesh);
      if (ta != tb) return std::less<const void*>()(ta, tb);
      return a.depth < b.depth;
    });
  }
  uploadInstances(rebuild);
  if (rebuild) {
    const bool part = change == LayerChange::Part;
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    if (part) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(layerDamage_.x0, layerDamage_.y0, layerDamage_.x1 - layerDamage_.x0, layerDamage_.y1 - layerDamage_.y0);
    }
    // Alpha 0 where the backdrop shows, 1 where the board covers it: the stars' mask.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    drawGradient(ctx, light_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mesh_.use();
    drawOpaque(ctx, layerItems_, ctx.draws.layerMeshes);
    if (part) glDisable(GL_SCISSOR_TEST);
    ++layerSerial_;
    glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
    layerValid_ = true;
  }
  // The plain path is done: the rest plans the kept path's frames.
  if (!kept_) {
    useTransCache_ = false;
    return false;
  }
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
  if (starW_ != ctx.width || starH_ != ctx.height) {
    starW_ = ctx.width, starH_ = ctx.height;
    const float w = static_cast<float>(ctx.width), h = static_cast<float>(ctx.height);
    for (int i = 0; i < kStars; ++i) {
      const glm::vec3& c = starAt_[i];
      starRects_[static_cast<size_t>(i)] =
          starShows_[i] ? PixelRect::around(c.x * w - c.z, c.y * h - c.z, c.x * w + c.z, c.y * h + c.z, 1, ctx.width, ctx.height)
                        : PixelRect{};
    }
  }
  // In parts only over an unchanged layer, with everything over it in bounds.
  if (rebuild) findHiddenStars(ctx);
  // A layer drawn again in part is drawn on the screen in part too, over the last frame.
  if (change == LayerChange::Part) damage_.push_back(layerDamage_);
  prepareTransCache(ctx);
  return layered_ && change != LayerChange::Whole && bounded;
}


void SceneRenderer::draw(RenderContext& ctx, const PixelRect* clip, int part) {
  const Lighting& l = light_;
  if (!hasCamera_) {
    drawGradient(ctx, l);
    // A launch's first frame: the stars' code is built with the second.
    if (!gradientOnly_) drawStars(ctx, noMask_);
    return;
  }
  glActiveTexture(GL_TEXTURE0);
  if (layered_ && clip) {
    drawClipped(ctx, *clip, part);
    return;
  }
  if (layered_) {
    // The gradient straight onto the screen and the layer's colour only over the board: a
    // software rasteriser pays more a pixel for a copy than for the gradient's vertex colours,
    // and the board covers about a quarter of the screen. Both draw the gradient's pixels the
    // same way, so no seam shows.
    glDisable(GL_CULL_FACE);
    drawGradient(ctx, l);
    const PixelRect& r = layerRect_;
    if (!r.empty()) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ctx.target);
      glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
      ++ctx.draws.sceneOther;
    }
    drawStars(ctx, layerColor_);
    wholeScreen_.assign(1, PixelRect{0, 0, ctx.width, ctx.height});
    copyLayerDepth(ctx, wholeScreen_);
  } else {
    if (!ctx.depthCleared && (!opaque_.empty() || !trans_.empty())) {
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    drawGradient(ctx, l);
    drawStars(ctx, noMask_);
  }
  drawItems(ctx, opaque_, trans_, nullptr);
}

void SceneRenderer::drawItems(RenderContext& ctx, std::vector<Item>& opaque, const std::vector<Item>& trans,
                              const PixelRect* clip) {
  mesh_.use();
  drawOpaque(ctx, opaque, ctx.draws.sceneMeshes);

  // Translucent: no depth writes, so what lies behind still shows through.
  glDepthMask(GL_FALSE);
  glUniform1f(mu_.alphaCut, kTranslucentCut);
  enum class Program { Mesh, Sprite, Other } program = Program::Mesh;
  bool cacheDrawn = false;
  for (size_t i = 0; i < trans.size();) {
    const Item& it = trans[i];
    if (it.kind == Item::Mesh && inCachedRun(it)) {
      // The run's layers, once for however many of its meshes reach in here.
      ++i;
      if (!cacheDrawn) {
        transCache_.draw(cachedAlpha_, kTranslucentCut, clip, screenQuad_.vao);
        glEnable(GL_DEPTH_TEST);
        ctx.draws.sceneMeshes += transCache_.layers();
        ctx.draws.keptLayers += transCache_.layers();
        cacheDrawn = true;
        program = Program::Other;
      }
    } else if (it.kind == Item::Mesh) {
      if (program != Program::Mesh) {
        mesh_.use();
        glEnable(GL_CULL_FACE);
        program = Program::Mesh;
      }
      drawMeshRun(ctx, trans, i);
      ++ctx.draws.sceneMeshes;
    } else {
      ++i;
      if (program != Program::Sprite) {
        sprite_.use();
        glDisable(GL_CULL_FACE);
        program = Program::Sprite;
      }
      if (it.kind == Item::Particles)
        drawParticles(ctx, it);
      else
        drawLabel(ctx, it, pixelsPerUnitAtOne_);
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace eng::gl
