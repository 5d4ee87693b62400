#pragma once
#include <glm/glm.hpp>

namespace eng {

class GameObject;

// The object under the pointer at `px` (pixels, origin bottom-left) in the current scene, or
// null: interface targets first, then world targets.
GameObject* pointerHitTest(glm::vec2 px);

// This frame's pointer-down, -over, -up and -click events on the objects under the pointer.
// Run by the engine each frame once input is in use.
void dispatchPointerEvents();

}  // namespace eng
