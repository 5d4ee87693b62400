#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace eng {

class Text;

// A one-line text entry. Clicking it focuses it; typed text goes in until Return or a click
// elsewhere. The text is shown by the Text component on the same object or its first child.
class InputField : public ComponentOf<InputField> {
 public:
  std::string text;
  int characterLimit = 0;  // in code points; 0 = no limit
  bool focused = false;
  std::function<void(const std::string&)> onEndEdit;

  void setText(const std::string& t);
  // The Text that shows the field: the object's own, else its first child's (or null).
  Text* shownText() const;
  void onPointerClick() override { focused = true; }
  void update() override;
};

}  // namespace eng
