/*
 * Turns an interface object's layout into a screen rectangle in pixels. The climb through the
 * parents finds the nearest UiRect, whose own rectangle is worked out the same way up to the
 * canvas; the overload then places this object inside it.
 */
#include "engine/ui/UiRect.h"

#include <algorithm>

namespace eng {

float UiRect::canvasScale() {
  auto& e = engine();
  // The smaller ratio keeps the whole reference area on screen: 1440 x 1920 gives min(1.33, 1) =
  // 1.
  return std::min(static_cast<float>(e.screenWidth) / kReferenceWidth, static_cast<float>(e.screenHeight) / kReferenceHeight);
}

ScreenRect UiRect::canvasRect() {
  auto& e = engine();
  return {0.0f, 0.0f, static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
}

ScreenRect UiRect::screenRect() const {
  ScreenRect parentRect = canvasRect();
  for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
    if (auto* r = p->getComponent<UiRect>()) {
      parentRect = r->screenRect();
      break;
    }
  }
  return screenRect(parentRect);
}

ScreenRect UiRect::screenRect(const ScreenRect& parentRect) const {
  float s = canvasScale();
  glm::vec3 lp = transform().localPosition();
  glm::vec3 ls = transform().localScale();
  // Local z brings the object towards the viewer: nearer looks bigger.
  const float near = kViewDistance / std::max(kViewDistance - lp.z, 1.0f);
  ls.x *= near;
  ls.y *= near;
  if (stretch) {
    // Anchor and pivot play no part here; scaling is about the centre.
    float w = parentRect.w + size.x * s, h = parentRect.h + size.y * s;
    float cx = parentRect.x + parentRect.w * 0.5f + (position.x + lp.x) * s;
    float cy = parentRect.y + parentRect.h * 0.5f + (position.y + lp.y) * s;
    return {cx - w * ls.x * 0.5f, cy - h * ls.y * 0.5f, w * ls.x, h * ls.y};
  }
  float w = size.x * s * ls.x, h = size.y * s * ls.y;
  float ax = parentRect.x + parentRect.w * anchor.x + (position.x + lp.x) * s;
  float ay = parentRect.y + parentRect.h * anchor.y + (position.y + lp.y) * s;
  return {ax - w * pivot.x, ay - h * pivot.y, w, h};
}

}  // namespace eng
