/*
 * Stores only a local pose and derives world values by walking up the owner's parents on each
 * call. Nothing is cached, so a change to an ancestor shows in its descendants at once. The world
 * setters go the other way, through the inverse of the parent's matrix or rotation. Positions pass
 * through the full matrices, scale included, while rotations combine quaternions alone.
 */
#include "engine/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Engine.h"

namespace eng {

glm::quat quatFromEuler(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float wrap360(float a) {
  float w = std::fmod(a, 360.0f);
  if (w < 0.0f) w += 360.0f;
  // An input of -0.0001 has become about 359.9999 by now and ends as 0.
  if (w >= 359.9995f) w = 0.0f;  // rounding noise just below a full turn
  return w;
}
}  // namespace

glm::vec3 eulerFromQuat(const glm::quat& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int row, int col) { return m[col][row]; };
  // In this rotation order the element at row 1, column 2 is -sin(x). The clamp keeps rounding
  // from pushing asin out of its domain, which would give NaN.
  float sx = -R(1, 2);
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {  // looking straight up or down: put everything in y
    // Here y and z turn about the same axis, so only their combination can be recovered.
    z = 0.0f;
    y = std::atan2(-R(2, 0), R(0, 0));
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Transform* Transform::parent() const { return go_->parent() ? &go_->parent()->transform() : nullptr; }
int Transform::childCount() const { return go_->childCount(); }
Transform& Transform::child(int index) const { return go_->child(index).transform(); }

// Points are scaled first, then rotated, then moved.
glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPos_);
  m *= glm::mat4_cast(localRot_);
  m = glm::scale(m, localScale_);
  return m;
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 m = localMatrix();
  for (GameObject* p = go_->parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
  return m;
}

glm::vec3 Transform::position() const {
  Transform* p = parent();
  if (!p) return localPos_;
  return glm::vec3(p->localToWorld() * glm::vec4(localPos_, 1.0f));
}

void Transform::setPosition(const glm::vec3& world) {
  Transform* p = parent();
  // The parent's world matrix must be invertible, so no ancestor may have a zero scale on an axis.
  localPos_ = p ? glm::vec3(glm::inverse(p->localToWorld()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  glm::quat q = localRot_;
  for (GameObject* p = go_->parent(); p; p = p->parent()) q = p->transform().localRot_ * q;
  return q;
}

void Transform::setRotation(const glm::quat& world) {
  Transform* p = parent();
  localRot_ = p ? glm::inverse(p->rotation()) * world : world;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  GameObject* np = newParent ? &newParent->gameObject() : nullptr;
  if (np == go_->parent()) return;
  // Read before the move, because both getters follow the current parent.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  auto& e = Engine::instance();
  std::unique_ptr<GameObject> owned = e.releaseFromParent(*go_);
  if (np) {
    owned->parent_ = np;
    np->children_.push_back(std::move(owned));
  } else {
    e.adoptRoot(std::move(owned));
  }
  // Local scale is not adjusted, so the world size changes under a parent of a different scale.
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
  }
}

}  // namespace eng
