#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/platform/Utf8Text.h"
#include "engine/ui/Text.h"

namespace eng {

std::string_view InputField::limited(std::string_view t) const {
  return characterLimit > 0 ? utf8::prefix(t, static_cast<size_t>(characterLimit)) : t;
}

void InputField::setText(const std::string& t) {
  text = std::string(limited(utf8::clean(t)));
  if (Text* shown = shownText()) shown->text = text;
}

Text* InputField::shownText() const {
  if (Text* own = gameObject().getComponent<Text>()) return own;
  return gameObject().childCount() > 0 ? gameObject().child(0).getComponent<Text>() : nullptr;
}

void InputField::type(const std::string& typed) {
  const std::string added = utf8::clean(typed);
  if (added.empty()) return;
  const std::string joined = text + added;
  const std::string_view kept = limited(joined);
  // A mark that would join the last character but no longer fits is dropped; what was
  // there stays whole.
  if (kept.size() > text.size()) text = std::string(kept);
}

void InputField::erase() { text.resize(utf8::lastCharacterStart(text)); }

void InputField::update() {
  if (!focused) return;
  auto& in = input();
  const std::string before = text;
  // In the order the player made them: "Backspace, Z" is not "Z, Backspace".
  for (const TextEdit& e : in.textEdits()) {
    if (e.kind == TextEdit::Kind::Erase)
      erase();
    else
      type(e.text);
  }
  if (text != before)
    if (Text* shown = shownText()) shown->text = text;
  if (in.keyDown(Key::Return)) {
    focused = false;
    if (onEndEdit) onEndEdit(text);
  }
}

}  // namespace eng
