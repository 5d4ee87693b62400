/*
 * Carries button presses to the preferences, the session and the play field. start binds the
 * buttons and draws the first state. A switch changes its preference and then calls GosterGizle,
 * which reads the preferences afresh and sets icons and control buttons from them. The move
 * buttons hand over to the active Nesne or Map, and the menu and continue buttons to the active
 * Oyun; each of these may be empty, and then that step is skipped. Going back to the menu takes
 * two steps: AnaMenu schedules a message by name, and onMessage turns it into MenuyeDon.
 */
#include "screens/GUI_Oyun.h"

#include <string>

#include "common/Arayuz.h"
#include "common/Mesaj.h"
#include "common/ParmakKaydirmaYonu.h"
#include "common/Tool.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "fx/Hareketlendirme.h"
#include "fx/Ses.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"
#include "screens/Ekran.h"

namespace velnor {

namespace {

// The switch's picture sits on the button's own object.
void resimGoster(const eng::Ref<eng::Button>& b, const eng::SpritePtr& sprite) {
  // An unset button, or one without an Image, is left alone, so a layout may omit either.
  if (eng::Button* buton = b.get())
    if (auto* img = buton->gameObject().getComponent<eng::Image>()) img->sprite = sprite;
}

// The control buttons do nothing while game time stands still.
bool zamanAkiyor() { return eng::engine().timeScale != 0.0f; }

}  // namespace

void GUI_Oyun::start() {
  bagla(ButonMenu, [this] { Menu_Click(); });
  // Music and the control scheme have a button in the bar and one in the pause menu; both share a
  // handler.
  bagla(ButonMuzik, [this] { Muzik_Click(); });
  bagla(ButonBMMuzik, [this] { Muzik_Click(); });
  bagla(ButtonKontrolDegistir, [this] { Kontrol_Click(); });
  bagla(ButonBMKontrolDegistir, [this] { Kontrol_Click(); });
  bagla(ButonBMSes, [this] { Ses_Click(); });
  bagla(ButonBMDevam, [this] { BekleMenuDevam(); });
  bagla(ButonBMAnaMenu, [this] { AnaMenu(); });
  bagla(ButonDondur, [this] { Donder_Click(); });
  bagla(ButonSol, [this] { Sol_Click(); });
  bagla(ButonSag, [this] { Sag_Click(); });
  bagla(ButonIndir, [this] { Indir_Click(); });
  if (eng::GameObject* p = MenuPanel.get()) p->setActive(false);
  GosterGizle();
  if (Tercihler::MuzikDurumu()) Ses::ArkalanSesAc();
}

void GUI_Oyun::update() {
  // The back key in the open pause menu acts as its main-menu button. This runs before the
  // keyboard reader, so the press that opens the menu is not also taken for a second one.
  if (eng::input().keyDown(eng::Key::Escape))
    if (eng::Button* b = ButonBMAnaMenu.get())
      if (b->isActiveAndEnabled()) b->click();
}

// The name must equal the one AnaMenu passes to invoke, or the menu does not load.
bool GUI_Oyun::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"MenuyeDon", &GUI_Oyun::MenuyeDon}});
}

void GUI_Oyun::GosterGizle() {
  resimGoster(ButonBMSes, Tercihler::SesDurumu() ? SesAcik : SesKapali);
  const bool butonlar = Tercihler::Kontrol() == Kontroller::Buton;
  resimGoster(ButonBMKontrolDegistir, butonlar ? KontrolAcik : KontrolKapali);
  resimGoster(ButonBMMuzik, Tercihler::MuzikDurumu() ? MuzikAcik : MuzikKapali);
  const eng::Ref<eng::GameObject>* dortlu[] = {&Sol, &Sag, &Indir, &Dondur};
  for (auto* b : dortlu)
    if (eng::GameObject* g = b->get()) g->setActive(butonlar);
  if (!butonlar) return;
  // Under the button scheme a change of sound or music also ends here, so the wobble starts again
  // then.
  for (auto* b : dortlu)
    if (eng::GameObject* g = b->get())
      startRoutine(Hareketlendirme::OynakHareket(*g, g->transform().localPosition(), kOynamaSuresi, 0.0f, 0.0f,
                                                 kOynamaZ));
}

void GUI_Oyun::Menu_Click() {
  eng::log("MENÜ");
  Oyun* oyun = Oyun::AktifOyun.get();
  if (!oyun) return;
  // Score and time are filled in before the toggle, so the panel opens with current numbers.
  if (eng::Text* t = PuanText.get()) t->text = std::to_string(oyun->Puan());
  if (eng::Text* t = ZamanText.get()) t->text = Tool::getZamanStr(oyun->GecenZaman);
  oyun->BekleMenuGoster(!oyun->BekleMenuGoster());
}

void GUI_Oyun::Kontrol_Click() {
  eng::log("KONTROL");
  Ses::ButonTik();
  // Touch becomes buttons and anything else becomes touch, so two presses restore the scheme.
  Tercihler::Kontrol(Tercihler::Kontrol() == Kontroller::Dokunmatik ? Kontroller::Buton : Kontroller::Dokunmatik);
  GosterGizle();
}

void GUI_Oyun::Ses_Click() {
  // Switched first: the click is heard when sound has just come on, not when it went off.
  Tercihler::SesDurumu(!Tercihler::SesDurumu());
  Ses::ButonTik();
  GosterGizle();
}

void GUI_Oyun::Muzik_Click() {
  Ses::ButonTik();
  Tercihler::MuzikDurumu(!Tercihler::MuzikDurumu());
  GosterGizle();
}

void GUI_Oyun::Donder_Click() {
  if (!zamanAkiyor()) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Degis();
}

void GUI_Oyun::Sol_Click() {
  if (!zamanAkiyor()) return;
  if (Map* m = Map::AktifMap.get()) m->Kaydir(ParmakKaydirmaYonu::Sol);
}

void GUI_Oyun::Sag_Click() {
  if (!zamanAkiyor()) return;
  if (Map* m = Map::AktifMap.get()) m->Kaydir(ParmakKaydirmaYonu::Sag);
}

void GUI_Oyun::Indir_Click() {
  if (!zamanAkiyor()) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Indir();
}

void GUI_Oyun::BekleMenuDevam() {
  // Sets false instead of toggling, so a repeated press cannot open the pause menu again.
  if (Oyun* oyun = Oyun::AktifOyun.get()) oyun->BekleMenuGoster(false);
  Ses::MenuKapat();
}

void GUI_Oyun::AnaMenu() {
  eng::log("ANA MENÜYE DÖN");
  Ses::OyunBitti();
  invoke("MenuyeDon", 1.0f);
}

void GUI_Oyun::MenuyeDon() { Ekran::Yukle("Menu"); }

}  // namespace velnor
