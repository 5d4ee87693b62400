#pragma once
#include <glm/glm.hpp>

namespace eng {
class GameObject;
}

namespace eng::tween {

// Eased moves of one property of a scene object. A tween reads its start value when it is
// created, advances in the tween phase of each frame (the first time in the frame it was
// made) and dies with its target.
enum class Ease { Default, Linear, InOutQuad, OutQuad };

// The library's default easing is linear.
float apply(Ease e, float t);

void moveY(GameObject& go, float to, float seconds, Ease ease = Ease::Default);       // world Y
void moveLocalY(GameObject& go, float to, float seconds, Ease ease = Ease::Default);
void moveLocalX(GameObject& go, float to, float seconds, Ease ease = Ease::Default);
void scale(GameObject& go, const glm::vec3& to, float seconds, Ease ease = Ease::Default);
// Sets the local X at once (and ends any local-X tween running on the object).
void setLocalX(GameObject& go, float x);
// Ends every tween running on the object.
void cancel(GameObject& go);
int running();

// Called by the engine once per frame.
void step(float dt);
void resetForTests();

}  // namespace eng::tween
