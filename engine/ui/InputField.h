#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace eng {

class Text;

// A one-line text entry. Clicking it focuses it; typed text goes in until Return or a click
// elsewhere. The text is shown by the Text component on the same object or its first child.
// It holds valid UTF-8 without control characters, at most `characterLimit` code points,
// and is only ever cut between two user-perceived characters.
class InputField final : public ComponentOf<InputField> {
 public:
  std::string text;
  int characterLimit = 0;  // in code points; 0 = no limit
  bool focused = false;
  std::function<void(const std::string&)> onEndEdit;

  // Cleans and cuts `t` to the limit; linear in its length.
  void setText(const std::string& t);
  // The Text that shows the field: the object's own, else its first child's (or null).
  Text* shownText() const;
  void onPointerClick() override { focused = true; }
  void update() override;

 private:
  std::string_view limited(std::string_view t) const;
  void type(const std::string& typed);
  void erase();  // the last user-perceived character
};

}  // namespace eng
