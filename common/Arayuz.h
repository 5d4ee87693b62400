#pragma once
// Small interface helpers the screens share.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace velnor {

// Calls `f` on the button's clicks; nothing when the button is gone.
inline void bagla(const eng::Ref<eng::Button>& b, std::function<void()> f) {
  if (auto* p = b.get()) p->addListener(std::move(f));
}

// The text of the active object of that name, or null.
inline eng::Text* metinBul(const std::string& nesneAdi) {
  eng::GameObject* go = eng::find(nesneAdi);
  return go ? go->getComponent<eng::Text>() : nullptr;
}

// Writes a caption over the text of the active object of that name, when there is one.
inline void metinYaz(const std::string& nesneAdi, const std::string& metin) {
  if (eng::Text* t = metinBul(nesneAdi)) t->text = metin;
}

}  // namespace velnor
