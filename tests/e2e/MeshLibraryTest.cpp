// The engine's mesh library as data: the ring box sits where the box convention says, every
// closed mesh is watertight, and triangles face the way their normals do (culling relies on it).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "E2eScene.h"
#include "engine/backend/sdl/gl/MeshData.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace {

using eng::gl::MeshData;

// Measures the bearing about the y axis from +z towards +x, in -180 to 180 degrees: (0, y, 1)
// gives 0 and (1, y, 0) gives 90.
float degreesRound(const glm::vec3& p) { return glm::degrees(std::atan2(p.x, p.z)); }

TEST(MeshLibrary, BoxOfColumnCFillsItsSliceOfTheRing) {
  const MeshData* box = eng::gl::libraryMesh("box");
  ASSERT_TRUE(box);
  for (int c : {0, 1, 7, 14}) {
    glm::mat4 m = glm::mat4_cast(eng::quatFromEuler({270.0f, -24.0f * static_cast<float>(c), 0.0f}));
    float lo = 1e9f, hi = -1e9f, minR = 1e9f, maxR = 0, minY = 1e9f, maxY = -1e9f;
    for (auto& v : box->vertices) {
      glm::vec3 w = glm::vec3(m * glm::vec4(v.position, 1.0f));
      // Adding 24c back turns the column's own direction to 0, and std::remainder folds the sum
      // into -180 to 180. In column 14 a vertex at 21 degrees becomes 357 and then -3; left at 357
      // it would push hi past the limit.
      float a = degreesRound(w) + 24.0f * static_cast<float>(c);
      a = std::remainder(a, 360.0f);
      lo = std::min(lo, a), hi = std::max(hi, a);
      float r = std::hypot(w.x, w.z);
      minR = std::min(minR, r), maxR = std::max(maxR, r);
      minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
    }
    // 24 degrees of the ring round -24c, one row high round the pivot, on the surface.
    EXPECT_GE(lo, -12.0f) << "column " << c;
    EXPECT_LE(hi, 12.0f) << "column " << c;
    // The two limits above would also pass a sliver, so the span has to come close to the full 24
    // degrees.
    EXPECT_GT(hi - lo, 22.0f) << "column " << c;
    EXPECT_NEAR(minY, -0.5f, 0.05f);
    EXPECT_NEAR(maxY, 0.5f, 0.05f);
    EXPECT_NEAR((minR + maxR) * 0.5f, e2e::kRingRadius, 0.1f);
    EXPECT_GT(minR, 1.5f) << "the body stays off the axis";
  }
}

TEST(MeshLibrary, BoxFrontLooksAlongMinusYAndShowsTheTextureUpright) {
  const MeshData* box = eng::gl::libraryMesh("box");
  const eng::gl::MeshVertex* front = nullptr;
  for (auto& v : box->vertices)
    if (!front || v.position.y < front->position.y) front = &v;
  ASSERT_TRUE(front);
  EXPECT_NEAR(front->normal.y, -1.0f, 0.01f);
  // On the outer face the texture's top row (v = 0) is at the top (local +z), left (u = 0) at -x.
  float topV = 2, bottomV = -1, leftU = 2, rightU = -1;
  for (auto& v : box->vertices) {
    glm::vec2 radial = glm::normalize(glm::vec2(v.position));
    // Local z is the ring's axis here, so the xy length is the distance from it. Normals within
    // about 2.6 degrees of radial keep the curved outer face and drop the caps, sides and slanted
    // edges.
    bool outer = glm::length(glm::vec2(v.position)) > e2e::kRingRadius + 0.4f &&
                 glm::dot(glm::vec2(v.normal), radial) > 0.999f && std::fabs(v.normal.z) < 1e-3f;
    if (!outer) continue;
    if (v.position.z > 0.3f) topV = std::min(topV, v.uv.y);
    if (v.position.z < -0.3f) bottomV = std::max(bottomV, v.uv.y);
    if (v.position.x < -0.3f) leftU = std::min(leftU, v.uv.x);
    if (v.position.x > 0.3f) rightU = std::max(rightU, v.uv.x);
  }
  // The extremes start outside 0 to 1 on the failing side: with no matching vertex topV would
  // still be 2.
  EXPECT_LT(topV, 0.2f);
  EXPECT_GT(bottomV, 0.8f);
  EXPECT_LT(leftU, 0.2f);
  EXPECT_GT(rightU, 0.8f);
}

// Every edge of a closed surface belongs to exactly two triangles (positions welded).
void expectWatertight(const MeshData& m) {
  auto keyOf = [](const glm::vec3& p) {
    // Rounding to steps of 0.0001 welds vertices that share a place but differ in normal or uv;
    // unwelded, the edges at such seams would count as open.
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
  };
  std::map<decltype(keyOf(glm::vec3())), int> ids;
  // emplace leaves an existing key alone and returns its entry, so a repeated position gets its
  // first number back and a new one gets the next.
  auto id = [&](uint32_t i) { return ids.emplace(keyOf(m.vertices[i].position), static_cast<int>(ids.size())).first->second; };
  std::map<std::pair<int, int>, int> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    int a = id(m.indices[t]), b = id(m.indices[t + 1]), c = id(m.indices[t + 2]);
    // Corners 5, 5, 7 would add two to edge 5-7 and turn a correct 2 into 4.
    if (a == b || b == c || a == c) continue;  // degenerate: no edges
    // Ordering the pair makes 3-7 and 7-3 one edge, since neighbouring triangles run along it in
    // opposite directions.
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[{std::min(p, q), std::max(p, q)}];
  }
  int open = 0;
  for (auto& [e, n] : edges) open += n != 2;
  EXPECT_EQ(open, 0) << m.name;
}

void expectOutwardWinding(const MeshData& m) {
  int wrong = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    auto& a = m.vertices[m.indices[t]];
    auto& b = m.vertices[m.indices[t + 1]];
    auto& c = m.vertices[m.indices[t + 2]];
    glm::vec3 g = glm::cross(b.position - a.position, c.position - a.position);
    // The cross product points to the side from which the corners run counter-clockwise, so it
    // must agree with the first corner's normal. Slivers of almost no area have no usable
    // direction and are passed over.
    if (glm::length(g) > 1e-9f && glm::dot(g, a.normal) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << m.name;
}

TEST(MeshLibrary, ClosedMeshesAreWatertightAndWoundOutwards) {
  for (const char* name : {"box", "cube", "cylinder"}) {
    const MeshData* m = eng::gl::libraryMesh(name);
    ASSERT_TRUE(m) << name;
    expectWatertight(*m);
    expectOutwardWinding(*m);
  }
  // The quad is an open sheet whose rim edges have one triangle each, so only its winding is
  // checked.
  expectOutwardWinding(*eng::gl::libraryMesh("quad"));
}

TEST(MeshLibrary, UnitShapesHaveUnitSize) {
  struct Case {
    const char* name;
    glm::vec3 min, max;
  };
  for (const Case& c : {Case{"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        Case{"quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
                        Case{"cylinder", {-1.0f, -0.5f, -1.0f}, {1.0f, 0.5f, 1.0f}}}) {
    const MeshData* m = eng::gl::libraryMesh(c.name);
    ASSERT_TRUE(m);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m->boundsMin[k], c.min[k], 1e-3f) << c.name << " axis " << k;
      EXPECT_NEAR(m->boundsMax[k], c.max[k], 1e-3f) << c.name << " axis " << k;
    }
  }
  EXPECT_EQ(eng::gl::libraryMesh("teapot"), nullptr);
  // The quad faces +z.
  EXPECT_NEAR(eng::gl::libraryMesh("quad")->vertices[0].normal.z, 1.0f, 1e-6f);
}

}  // namespace
