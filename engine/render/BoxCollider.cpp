/*
 * Tests a ray against the box by moving the ray into the object's local space, where the box is
 * axis-aligned, and narrowing the ray's parameter range axis by axis. Pointer hits build their ray
 * from the main camera first.
 */
#include "engine/render/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Camera.h"

namespace eng {

float BoxCollider::raycast(const glm::vec3& origin, const glm::vec3& dir) const {
  glm::mat4 inv = glm::inverse(transform().localToWorld());
  glm::vec3 o = glm::vec3(inv * glm::vec4(origin, 1.0f));
  // The w of 0 keeps translation out of the direction.
  glm::vec3 d = glm::vec3(inv * glm::vec4(dir, 0.0f));
  glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces can't be divided by d; it misses unless it starts
    // between them.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
      continue;
    }
    // With faces at -0.5 and 0.5, a ray from 5 along -1 gives 5.5 and 4.5, swapped so that entry
    // comes first.
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1.0f;
  }
  // The whole box lies behind the origin. An origin inside has a negative tmin, clamped below to
  // give distance 0.
  if (tmax < 0.0f) return -1.0f;
  // Distance in world units: scale the local parameter back.
  glm::vec3 hit = glm::vec3(transform().localToWorld() * glm::vec4(o + d * std::max(tmin, 0.0f), 1.0f));
  return glm::length(hit - origin);
}

float BoxCollider::pointerHit(glm::vec2 px, int screenWidth, int screenHeight) const {
  Camera* cam = Camera::main();
  if (!cam) return -1.0f;
  glm::vec3 o, d;
  cam->screenRay(px, screenWidth, screenHeight, o, d);
  return raycast(o, d);
}

}  // namespace eng
