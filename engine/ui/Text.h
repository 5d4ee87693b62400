#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

// A line (or lines) of UTF-8 text in the interface, drawn in the game's font inside the
// object's UiRect.
class Text : public ComponentOf<Text> {
 public:
  std::string text;
  float fontSize = 48.0f;  // reference pixels
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

}  // namespace eng
