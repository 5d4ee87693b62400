/*
 * A release, Escape and the message all end in OnMouseUp, which schedules MenuyeDon by name; the
 * delayed call returns through onMessage's table, so the string there must match the one given to
 * invoke.
 */
#include "controls/AnaMenu.h"

#include "common/Mesaj.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "fx/Ses.h"
#include "screens/Ekran.h"

namespace velnor {

void AnaMenu::update() {
  if (eng::input().keyDown(eng::Key::Escape)) OnMouseUp();
}

bool AnaMenu::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"MenuyeDon", &AnaMenu::MenuyeDon}, {"OnMouseUp", &AnaMenu::OnMouseUp}});
}

void AnaMenu::OnMouseUp() {
  eng::log("ANA MENÜYE DÖN");
  Ses::OyunBitti();
  invoke("MenuyeDon", 1.0f);
}

void AnaMenu::MenuyeDon() { Ekran::Yukle("Menu"); }

}  // namespace velnor
