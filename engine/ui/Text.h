#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

// What a text too wide for its rect does: wrap onto more lines, or stay on one line, made
// smaller down to minFontSize and then cut with an ellipsis (rows of a list).
enum class TextOverflow { Wrap, Shrink };

// A line (or lines) of UTF-8 text in the interface, drawn in the game's font inside the
// object's UiRect.
class Text final : public ComponentOf<Text> {
 public:
  std::string text;
  float fontSize = 48.0f;  // reference pixels
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  TextOverflow overflow = TextOverflow::Wrap;
  float minFontSize = 0.0f;  // reference pixels; the smallest a shrinking text gets
};

}  // namespace eng
