#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

// A perspective camera looking down its local -z axis.
//
// Its projection mirrors x: the layouts are written for a left-handed world, in which a
// positive turn about y carries what faces the camera to the left and a ring's columns run
// left to right. Drawn right-handed, every layout would show as its mirror image (a falling
// piece unlike its own preview). The camera's local +x therefore points to the screen's left;
// `screenRight()` is the world direction that runs to the right.
class Camera final : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
  glm::vec4 clearColor{0.05f, 0.06f, 0.12f, 1.0f};
  bool isMain = true;

  glm::mat4 view() const;
  glm::mat4 projection(float aspect) const;
  glm::vec3 screenRight() const;
  // World-space ray through a screen pixel (origin bottom-left).
  void screenRay(glm::vec2 px, int w, int h, glm::vec3& origin, glm::vec3& dir) const;

  // The first active main camera of the scene, or null.
  static Camera* main();
};

}  // namespace eng
