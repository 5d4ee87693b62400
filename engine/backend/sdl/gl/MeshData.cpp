#include "engine/backend/sdl/gl/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/render/MeshRenderer.h"

namespace eng::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

void finish(MeshData& m) {
  // Wind every triangle counter-clockwise seen from the side its normals face, so back-face
  // culling works whatever order the builders emitted the corners in.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    auto& a = m.vertices[m.indices[i]];
    auto& b = m.vertices[m.indices[i + 1]];
    auto& c = m.vertices[m.indices[i + 2]];
    glm::vec3 g = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(g, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
  if (m.vertices.empty()) return;
  m.boundsMin = m.boundsMax = m.vertices[0].position;
  for (auto& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
}

// A block with chamfered edges in "flat" coordinates (x across, w radial depth with +w
// outwards, z up), built from bilinear patches. `bend` maps a flat point and normal to the
// mesh's local space.
struct FlatBlock {
  float hx, hw, hz, bevel;
  int segmentsAcross;  // subdivisions along x of a face spanning the full width
};

struct FlatVertex {
  glm::vec3 p;  // (x, w, z)
  glm::vec3 n;
  glm::vec2 uv;
};

// Texture projection by the face a patch belongs to: 0 = x sides, 1 = w front/back, 2 = z top/bottom.
glm::vec2 project(const FlatBlock& b, int axis, float sign, const glm::vec3& p) {
  float u, v;
  switch (axis) {
    case 1:  // front (w+) reads left to right; the back is mirrored
      u = sign > 0 ? (p.x + b.hx) / (2 * b.hx) : (b.hx - p.x) / (2 * b.hx);
      v = (b.hz - p.z) / (2 * b.hz);
      break;
    case 2:
      u = (p.x + b.hx) / (2 * b.hx);
      v = sign > 0 ? (b.hw - p.y) / (2 * b.hw) : (p.y + b.hw) / (2 * b.hw);
      break;
    default:
      u = sign > 0 ? (b.hw - p.y) / (2 * b.hw) : (p.y + b.hw) / (2 * b.hw);
      v = (b.hz - p.z) / (2 * b.hz);
      break;
  }
  return {u, v};
}

template <class Bend>
void emitPatch(MeshData& m, const FlatBlock& b, const std::array<glm::vec3, 4>& c, glm::vec3 n, Bend bend) {
  // c0-c1 and c3-c2 are opposite edges; subdivide each direction in proportion to its x span,
  // which is what the bend curves.
  auto seg = [&](const glm::vec3& p, const glm::vec3& q) {
    return std::max(1, static_cast<int>(std::lround(std::fabs(q.x - p.x) / (2 * b.hx) * b.segmentsAcross)));
  };
  int ns = std::max(seg(c[0], c[1]), seg(c[3], c[2]));
  int nt = std::max(seg(c[0], c[3]), seg(c[1], c[2]));
  n = glm::normalize(n);
  // Which face's texture projection: the front wins ties, then the top, then the sides.
  glm::vec3 an = glm::abs(n);
  int axis = (an.y >= an.x - 1e-4f && an.y >= an.z - 1e-4f) ? 1 : (an.z >= an.x - 1e-4f ? 2 : 0);
  float sign = n[axis] >= 0 ? 1.0f : -1.0f;
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= nt; ++j)
    for (int i = 0; i <= ns; ++i) {
      float s = static_cast<float>(i) / ns, t = static_cast<float>(j) / nt;
      glm::vec3 p = glm::mix(glm::mix(c[0], c[1], s), glm::mix(c[3], c[2], s), t);
      FlatVertex fv{p, n, project(b, axis, sign, p)};
      m.vertices.push_back(bend(fv));
    }
  for (int j = 0; j < nt; ++j)
    for (int i = 0; i < ns; ++i) {
      uint32_t a = base + static_cast<uint32_t>(j * (ns + 1) + i);
      uint32_t bb = a + 1, cc = a + static_cast<uint32_t>(ns + 1), d = cc + 1;
      m.indices.insert(m.indices.end(), {a, bb, d, a, d, cc});
    }
}

template <class Bend>
void emitTriangle(MeshData& m, const FlatBlock& b, const std::array<glm::vec3, 3>& c, glm::vec3 n, Bend bend) {
  n = glm::normalize(n);
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (auto& p : c) m.vertices.push_back(bend(FlatVertex{p, n, project(b, 1, n.y >= 0 ? 1.0f : -1.0f, p)}));
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Chamfered block: six inset faces, twelve edge strips and eight corner triangles.
template <class Bend>
void emitBlock(MeshData& m, const FlatBlock& b, Bend bend) {
  const glm::vec3 h{b.hx, b.hw, b.hz};
  const float e = b.bevel;
  // Faces: for each axis and sign, the face plane at ±h[axis], inset by the bevel on the others.
  for (int axis = 0; axis < 3; ++axis)
    for (float sg : {1.0f, -1.0f}) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::array<glm::vec3, 4> c;
      const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        glm::vec3 p(0.0f);
        p[axis] = sg * h[axis];
        p[u] = us[k] * (h[u] - e);
        p[v] = vs[k] * (h[v] - e);
        c[k] = p;
      }
      glm::vec3 n(0.0f);
      n[axis] = sg;
      emitPatch(m, b, c, n, bend);
    }
  // Edge strips along each axis, between the faces of the two other axes.
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float su : {1.0f, -1.0f})
      for (float sv : {1.0f, -1.0f}) {
        glm::vec3 a0(0.0f), a1(0.0f), b0(0.0f), b1(0.0f);
        // On face u: coordinate u at ±h, v inset; on face v: v at ±h, u inset.
        a0[axis] = -(h[axis] - e), a1[axis] = h[axis] - e;
        b0[axis] = -(h[axis] - e), b1[axis] = h[axis] - e;
        a0[u] = a1[u] = su * h[u];
        a0[v] = a1[v] = sv * (h[v] - e);
        b0[u] = b1[u] = su * (h[u] - e);
        b0[v] = b1[v] = sv * h[v];
        glm::vec3 n(0.0f);
        n[u] = su, n[v] = sv;
        emitPatch(m, b, {a0, a1, b1, b0}, n, bend);
      }
  }
  for (float sx : {1.0f, -1.0f})
    for (float sw : {1.0f, -1.0f})
      for (float sz : {1.0f, -1.0f}) {
        glm::vec3 px{sx * h.x, sw * (h.y - e), sz * (h.z - e)};
        glm::vec3 pw{sx * (h.x - e), sw * h.y, sz * (h.z - e)};
        glm::vec3 pz{sx * (h.x - e), sw * (h.y - e), sz * h.z};
        emitTriangle(m, b, {px, pw, pz}, {sx, sw, sz}, bend);
      }
}

}  // namespace

MeshData makeRingSegment(const std::string& name, const RingSegment& shape) {
  // One block of the ring, sitting on the surface of the cylinder round the local z axis,
  // its outer face towards local -y. Small gaps between neighbours and chamfered edges let
  // the ring read as separate blocks; the front is curved so the whole ring reads as a cylinder.
  const float R = shape.radius;
  const float gapAngle = glm::radians(0.9f);
  const float halfAngle = glm::radians(180.0f / static_cast<float>(shape.count)) - gapAngle * 0.5f;
  FlatBlock b;
  b.hx = R * halfAngle;           // flat half-width: the arc length at the centre radius
  b.hw = 0.45f;                   // radial half-depth
  b.hz = 0.475f * shape.height;   // half-height: one row less a small gap
  b.bevel = 0.07f;
  b.segmentsAcross = 8;
  MeshData m;
  m.name = name;
  emitBlock(m, b, [&](const FlatVertex& f) {
    float theta = f.p.x / b.hx * halfAngle;
    float r = R + f.p.y;
    glm::vec3 radial{std::sin(theta), -std::cos(theta), 0.0f};
    glm::vec3 tangent{std::cos(theta), std::sin(theta), 0.0f};
    MeshVertex v;
    v.position = radial * r + glm::vec3(0, 0, f.p.z);
    v.normal = glm::normalize(tangent * f.n.x + radial * f.n.y + glm::vec3(0, 0, f.n.z));
    v.uv = f.uv;
    return v;
  });
  finish(m);
  m.centre = {0.0f, -R, 0.0f};
  return m;
}

MeshData makeCube() {
  // Unit cube round the pivot, each face carrying the whole texture upright.
  MeshData m;
  m.name = "cube";
  struct Face {
    glm::vec3 n, right, up;
  };
  const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                         {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (auto& f : faces) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};  // v = 0 at the top
    for (int k = 0; k < 4; ++k) {
      glm::vec3 p = f.n * 0.5f + f.right * (us[k] - 0.5f) + f.up * (0.5f - vs[k]);
      m.vertices.push_back({p, f.n, {us[k], vs[k]}});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  finish(m);
  return m;
}

MeshData makeQuad() {
  MeshData m;
  m.name = "quad";
  glm::vec3 n{0, 0, 1};
  m.vertices = {{{-0.5f, -0.5f, 0}, n, {0, 1}}, {{0.5f, -0.5f, 0}, n, {1, 1}},
                {{0.5f, 0.5f, 0}, n, {1, 0}},   {{-0.5f, 0.5f, 0}, n, {0, 0}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  finish(m);
  return m;
}

MeshData makeCylinder(int segments) {
  // Unit radius, unit height (y from -0.5 to 0.5) round the y axis, with caps.
  MeshData m;
  m.name = "cylinder";
  // The side in several bands: it is often stretched tall, and long thin triangles shade
  // and rasterise less evenly than short ones.
  const int bands = 8;
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / segments;
    glm::vec3 n{std::sin(a), 0, std::cos(a)};
    float u = static_cast<float>(i) / segments;
    for (int j = 0; j <= bands; ++j) {
      float v = static_cast<float>(j) / bands;
      m.vertices.push_back({n + glm::vec3(0, 0.5f - v, 0), n, {u, v}});
    }
  }
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < bands; ++j) {
      auto a = static_cast<uint32_t>(i * (bands + 1) + j), b = a + static_cast<uint32_t>(bands + 1);
      m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  for (float sy : {1.0f, -1.0f}) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    glm::vec3 n{0, sy, 0};
    m.vertices.push_back({{0, 0.5f * sy, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / segments;
      m.vertices.push_back({{std::sin(a), 0.5f * sy, std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)}});
    }
    for (int i = 0; i < segments; ++i)
      m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i)});
  }
  finish(m);
  return m;
}

const std::map<std::string, MeshData>& libraryMeshes() {
  static std::map<std::string, MeshData> lib;
  static std::map<std::string, RingSegment> builtRings;
  // Rebuilt only when the game's ring segments change, which it does before the window opens:
  // the GPU copies point into this map.
  if (lib.empty() || builtRings != ringSegmentMeshes()) {
    lib.clear();
    lib["cube"] = makeCube();
    lib["quad"] = makeQuad();
    lib["cylinder"] = makeCylinder();
    builtRings = ringSegmentMeshes();
    for (const auto& [name, shape] : builtRings) lib[name] = makeRingSegment(name, shape);
  }
  return lib;
}

const MeshData* libraryMesh(const std::string& name) {
  auto it = libraryMeshes().find(name);
  return it == libraryMeshes().end() ? nullptr : &it->second;
}

}  // namespace eng::gl
