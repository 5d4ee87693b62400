#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
void popCodePoint(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

void InputField::setText(const std::string& t) {
  text = t;
  if (characterLimit > 0) {
    while (codePoints(text) > static_cast<size_t>(characterLimit)) popCodePoint(text);
  }
  if (Text* shown = shownText()) shown->text = text;
}

Text* InputField::shownText() const {
  if (Text* own = gameObject().getComponent<Text>()) return own;
  return gameObject().childCount() > 0 ? gameObject().child(0).getComponent<Text>() : nullptr;
}

void InputField::update() {
  if (!focused) return;
  auto& in = input();
  if (!in.textTyped().empty() || in.keyDown(Key::Backspace)) {
    std::string t = text + in.textTyped();
    if (in.keyDown(Key::Backspace)) popCodePoint(t);
    if (t != text) setText(t);
  }
  if (in.keyDown(Key::Return)) {
    focused = false;
    if (onEndEdit) onEndEdit(text);
  }
}

}  // namespace eng
