/*
 * Turns the object's transform into view and projection matrices, and screen pixels back into
 * world rays by inverting the product of the two. The ray therefore follows the mirrored
 * projection without a correction of its own.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::mat4 Camera::view() const { return glm::inverse(transform().localToWorld()); }

glm::mat4 Camera::projection(float aspect) const {
  // The scale stands on the left, so it flips x after the perspective; this also reverses the
  // winding of triangles on screen.
  return glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
         glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

glm::vec3 Camera::screenRight() const { return -glm::vec3(transform().localToWorld()[0]); }

void Camera::screenRay(glm::vec2 px, int w, int h, glm::vec3& origin, glm::vec3& dir) const {
  float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  glm::mat4 inv = glm::inverse(projection(aspect) * view());
  // Pixels map to -1..1: x = 50 in a width of 200 gives -0.5.
  glm::vec2 ndc{2.0f * px.x / static_cast<float>(w) - 1.0f, 2.0f * px.y / static_cast<float>(h) - 1.0f};
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  origin = glm::vec3(a) / a.w;
  // Dividing by w undoes the perspective.
  dir = glm::normalize(glm::vec3(b) / b.w - origin);
}

Camera* Camera::main() {
  return findFirst<Camera>([](Camera& c) { return c.isMain && c.isActiveAndEnabled(); });
}

}  // namespace eng
