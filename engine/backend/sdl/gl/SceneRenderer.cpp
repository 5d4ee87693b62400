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

const char* const SceneRenderer::kMeshVs = R"(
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
const char* const SceneRenderer::kMeshShadingFs = R"(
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

namespace {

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

// Positions arrive in world space, already turned to the camera, so there is no model matrix. The
// attribute locations and sizes (3, 2 and 4 floats) must match the layout init gives stream_ and
// the order pushQuad writes.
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

// Uses the same fog formula as the mesh shader, so sprites fade in step with meshes at the same
// distance. uColor may exceed 1 when a particle material has emission. Nearly invisible fragments
// are dropped before blending.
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

// The alpha of 1 makes the backdrop fully opaque; the stars drawn over it later leave that alpha
// alone.
const char* kBackdropFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

}  // namespace

// Faint stars: small round dots that twinkle, brighter towards the top of the screen.
const char* const SceneRenderer::kStarPlaceVs = R"(
layout(location = 0) in vec2 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aSeed;
uniform vec2 uPixel;
uniform float uTime;
uniform float uZ;  // the depth the quads lie at: 0 unless set
out vec2 vLocal;
out float vBright;
void placeStar() {
  float size = 1.2 + 2.2 * aSeed.x;
  vLocal = aCorner;
  float twinkle = 0.6 + 0.4 * sin(uTime * (0.7 + 2.5 * aSeed.y) + aSeed.x * 60.0);
  vBright = twinkle * smoothstep(0.2, 0.95, aCentre.y) * (0.35 + 0.65 * aSeed.x);
  vec2 p = aCentre * 2.0 - 1.0 + aCorner * size * uPixel * 2.0;
  gl_Position = vec4(p, uZ, 1.0);
}
)";

namespace {
const char* kStarFs = R"(
in vec2 vLocal;
in float vBright;
out vec4 fragColor;
void main() { fragColor = vec4(0.85, 0.9, 1.0, clamp(1.0 - length(vLocal), 0.0, 1.0) * vBright * 0.8); }
)";

}  // namespace

const char* const SceneRenderer::kScreenVs = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0); }
)";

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

bool SceneRenderer::translucent(const Material& m) { return m.transparent || m.color.a < 0.999f; }

bool SceneRenderer::init(RenderContext& ctx) {
  if (!backdrop_.build(ctx.flavour, "backdrop", kBackdropVs, kBackdropFs)) return false;
  static const std::string starVs = std::string(kStarPlaceVs) + "void main() { placeStar(); }\n";
  if (!stars_.build(ctx.flavour, "stars", starVs.c_str(), kStarFs)) return false;
  bu_ = {backdrop_.uniform("uAspect"), backdrop_.uniform("uTop"), backdrop_.uniform("uBottom"), backdrop_.uniform("uGlow"),
         stars_.uniform("uPixel"), stars_.uniform("uTime")};
  buildBackdrop();
  // Streamed quads: position, uv, colour.
  stream_.create(nullptr, 0, 9 * sizeof(float), {{3, 0}, {2, 3 * sizeof(float)}, {4, 5 * sizeof(float)}});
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
  if (!sprite_.build(ctx.flavour, "sprite", kSpriteVs, kSpriteFs)) return false;
  mu_ = meshUniforms(mesh_);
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
  mesh_.release();
  meshSolid_.release();
  sprite_.release();
  backdrop_.release();
  stars_.release();
  meshes_.clear();
  if (instances_) glDeleteBuffers(1, &instances_);
  instances_ = 0;
  grid_.release();
  starField_.release();
  stream_.release();
}

void SceneRenderer::collect(const GameObject& go, const glm::mat4& parent, bool cached) {
  if (!go.activeSelf() || go.destroyed()) return;
  glm::mat4 world = parent * go.transform().localMatrix();
  for (const auto& c : go.components())
    if (c->enabled && componentAs<const CachedLayer>(c.get())) cached = true;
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
      (translucent(mr->material) ? trans_ : cached ? cached_ : opaque_).push_back(item);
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
  for (int i = 0; i < go.childCount(); ++i) collect(go.child(i), world, cached);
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
    for (auto& k : corners) stars.insert(stars.end(), {c.x, c.y, k.x, k.y, s1, s2});
  }
  // Centre, corner, seed. Indexed, so that a pass may draw some of the stars only.
  std::vector<uint16_t> every(kStars * 6);
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<uint16_t>(i);
  starField_.create(stars.data(), stars.size() * sizeof(float), 6 * sizeof(float),
                    {{2, 0}, {2, 2 * sizeof(float)}, {2, 4 * sizeof(float)}}, every.data(), every.size() * sizeof(uint16_t));
}

void SceneRenderer::drawGradient(RenderContext& ctx, int row0, int row1) {
  const Lighting& l = light_;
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
  // The cells lie on the screen's axes, a row of them after another in the indices.
  const GLsizei perRow = gridCount_ / kGridY;
  const GLsizei first = row0 * perRow, count = (row1 - row0) * perRow;
  const auto offset = static_cast<uintptr_t>(first) * sizeof(uint16_t);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
  ++ctx.draws.sceneOther;
}

void SceneRenderer::useStars(RenderContext& ctx, const Shader& program, GLint pixel, GLint time) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  program.use();
  glUniform2f(pixel, 1.0f / static_cast<float>(std::max(ctx.width, 1)), 1.0f / static_cast<float>(std::max(ctx.height, 1)));
  glUniform1f(time, ctx.time);
  glBindVertexArray(starField_.vao);
}

void SceneRenderer::drawStars(RenderContext& ctx) {
  useStars(ctx, stars_, bu_.pixel, bu_.time);
  glDrawArrays(GL_TRIANGLES, 0, kStars * 6);
  ++ctx.draws.sceneOther;
  glDisable(GL_BLEND);
}

void SceneRenderer::uploadInstances(std::initializer_list<std::vector<Item>*> lists) {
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
  for (std::vector<Item>* items : lists) add(*items);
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
// ax and ay are half the width and half the height as world vectors, so the caller decides size
// and orientation.
void pushQuad(std::vector<float>& v, const glm::vec3& c, const glm::vec3& ax, const glm::vec3& ay, const glm::vec4& col) {
  // Corners centre ± ax ± ay; uv v = 0 at the top.
  const glm::vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
  const glm::vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // Two triangles sharing the diagonal from corner 0 to corner 2.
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

bool SceneRenderer::collectFrame(RenderContext& ctx, bool backdropOnly) {
  Camera* cam = Camera::main();
  clear_ = cam ? cam->clearColor : glm::vec4(0.05f, 0.06f, 0.12f, 1.0f);
  glm::mat4 camWorld = cam ? cam->transform().localToWorld() : glm::mat4(1.0f);
  light_ = lightingFor(camWorld, clear_);
  hasCamera_ = cam && ctx.width > 0 && ctx.height > 0 && !backdropOnly;
  gradientOnly_ = backdropOnly;
  if (!hasCamera_) return false;

  float aspect = static_cast<float>(ctx.width) / static_cast<float>(ctx.height);
  view_ = glm::inverse(camWorld);  // what Camera::view() gives
  viewProj_ = cam->projection(aspect) * view_;
  camPos_ = glm::vec3(camWorld[3]);
  camRight_ = -glm::vec3(camWorld[0]);  // the projection mirrors x (see Camera)
  camUp_ = glm::vec3(camWorld[1]);
  pixelsPerUnitAtOne_ = static_cast<float>(ctx.height) / (2.0f * std::tan(glm::radians(cam->fieldOfView) * 0.5f));
  // Once a frame, however many times the frame's meshes are drawn.
  setFrameUniforms(light_);

  opaque_.clear();
  cached_.clear();
  trans_.clear();
  for (const auto& r : engine().roots()) collect(*r, glm::mat4(1.0f), false);
  // Translucent back to front, equals in the scene's order (a stable sort would take a
  // buffer from the heap each frame); numbered for it here, uploadInstances numbers them again.
  for (size_t i = 0; i < trans_.size(); ++i) trans_[i].instance = static_cast<GLsizei>(i);
  std::sort(trans_.begin(), trans_.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth || (a.depth == b.depth && a.instance < b.instance); });
  glActiveTexture(GL_TEXTURE0);
  return true;
}

void SceneRenderer::prepare(RenderContext& ctx, bool backdropOnly) {
  if (!collectFrame(ctx, backdropOnly)) return;
  opaque_.insert(opaque_.end(), cached_.begin(), cached_.end());
  // The meshes of one shape and texture go together, front to back among themselves: one
  // instanced draw each, where depth order alone breaks the board into a draw every few
  // boxes. Opaque fragments keep the nearest whatever the order.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    const void* ta = a.renderer->material.mainTexture.get();
    const void* tb = b.renderer->material.mainTexture.get();
    if (a.mesh != b.mesh) return std::less<const void*>()(a.mesh, b.mesh);
    if (ta != tb) return std::less<const void*>()(ta, tb);
    return a.depth < b.depth;
  });
  uploadInstances({&opaque_, &trans_});
}

void SceneRenderer::draw(RenderContext& ctx) {
  if (hasCamera_) glActiveTexture(GL_TEXTURE0);
  drawGradient(ctx);
  // A launch's first frame: the stars' code is built with the second.
  if (!gradientOnly_) drawStars(ctx);
  if (hasCamera_) drawItems(ctx, opaque_, trans_);
}

void SceneRenderer::drawItems(RenderContext& ctx, std::vector<Item>& opaque, const std::vector<Item>& trans) {
  mesh_.use();
  drawOpaque(ctx, opaque, ctx.draws.sceneMeshes);

  // Translucent: no depth writes, so what lies behind still shows through.
  glDepthMask(GL_FALSE);
  glUniform1f(mu_.alphaCut, kTranslucentCut);
  enum class Program { Mesh, Sprite, Other } program = Program::Mesh;
  for (size_t i = 0; i < trans.size();) {
    const Item& it = trans[i];
    if (const size_t past = it.kind == Item::Mesh ? drawKeptRun(ctx, trans, i) : i; past != i) {
      i = past;
      program = Program::Other;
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
