#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

// Euler angles are degrees, applied z first, then x, then y (q = qy * qx * qz).
glm::quat quatFromEuler(const glm::vec3& degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
glm::vec3 eulerFromQuat(const glm::quat& q);

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
 public:
  explicit Transform(GameObject* owner) : go_(owner) {}

  GameObject& gameObject() const { return *go_; }
  Transform* parent() const;
  int childCount() const;
  Transform& child(int index) const;

  const glm::vec3& localPosition() const { return localPos_; }
  void setLocalPosition(const glm::vec3& p) { localPos_ = p; }
  const glm::quat& localRotation() const { return localRot_; }
  void setLocalRotation(const glm::quat& q) { localRot_ = q; }
  glm::vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
  void setLocalEulerAngles(const glm::vec3& e) { localRot_ = quatFromEuler(e); }
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s) { localScale_ = s; }

  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;

  // Re-parents the object; with worldPositionStays the world pose is kept.
  void setParent(Transform* parent, bool worldPositionStays = true);

 private:
  GameObject* go_;
  glm::vec3 localPos_{0.0f};
  glm::quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

}  // namespace eng
