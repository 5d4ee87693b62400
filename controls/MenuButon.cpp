/*
 * Copies the active game's score and time into the pause menu before opening it, so the menu
 * appears with current values. Without an active game a release does nothing. A GecenZaman of 75.9
 * shows as "01:15".
 */
#include "controls/MenuButon.h"

#include <string>

#include "common/Mesaj.h"
#include "common/Tool.h"
#include "play/Oyun.h"

namespace velnor {

void MenuButon::start() {
  if (eng::GameObject* p = MenuPanel.get()) p->setActive(false);
}

bool MenuButon::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"OnMouseUp", &MenuButon::OnMouseUp}});
}

void MenuButon::OnMouseUp() {
  Oyun* oyun = Oyun::AktifOyun.get();
  if (!oyun) return;
  if (eng::Text* t = PuanText.get()) t->text = std::to_string(oyun->Puan());
  if (eng::Text* t = ZamanText.get()) t->text = Tool::getZamanStr(oyun->GecenZaman);
  oyun->BekleMenuGoster(true);
}

}  // namespace velnor
