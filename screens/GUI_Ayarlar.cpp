/*
 * Edits a working copy of the settings and stores it on request. start loads the stored values
 * into the flags and the name field, and the toggles change just a flag and its picture.
 * Kaydet_Click writes the preferences, starts the fade-out and schedules IsimKaydet, which sends
 * the name to the server; IsimKaydetSonucu then reloads the scene. Leaving through AnaMenu_Click
 * stores nothing.
 */
#include "screens/GUI_Ayarlar.h"

#include "common/Arayuz.h"
#include "common/Mesaj.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "fx/Ses.h"
#include "online/Web.h"
#include "prefs/Tercihler.h"
#include "screens/Ekran.h"
#include "screens/EkranDegistir.h"

namespace velnor {

namespace {
void goster(const eng::Ref<eng::Image>& img, const eng::SpritePtr& sprite) {
  if (auto* i = img.get()) i->sprite = sprite;
}
}  // namespace

void GUI_Ayarlar::start() {
  bagla(BtnKontrolTers, [this] { KontroluTersCevir(); });
  bagla(BtnKontrol, [this] { KontrolButonuTik(); });
  bagla(BtnTR, [this] { TR(); });
  bagla(BtnEN, [this] { EN(); });
  bagla(BtnKaydet, [this] { Kaydet_Click(); });
  bagla(BtnGeri, [this] { AnaMenu_Click(); });
  // Only values that differ from the members' defaults are handled here and below: Turkish, normal
  // controls and hidden buttons keep the pictures the scene was built with.
  if (Tercihler::Dil() == Diller::Ingilizce) {
    metinYaz("BaslikText", "Settings");
    metinYaz("IsimText", "Name:");
    metinYaz("TersCevirText", "Invert Controls:");
    metinYaz("KontrolButonText", "Control Buttons:");  // the row of the on-screen buttons' box
    metinYaz("DilText", "Language:");
    metinYaz("KaydetBtnText", "Save");
    metinYaz("GeriText", "Back");
    TRsecildi = false;
    goster(BayrakTR, DilPasifCerceve);
    goster(BayrakEN, DilAktifCerceve);
  }
  if (Tercihler::TersMi() == TersKontrol::Ters) {
    tersCevir = true;
    goster(TersCevir, Onayli);
  }
  if (Tercihler::Kontrol() == Kontroller::Buton) {
    butonlariGoster = true;
    goster(KontrolButonlari, Onayli);
  }
  if (auto* f = Isim.get()) f->setText(Tercihler::OyuncuAdi);
  if (auto* gecis = EkranDegistir::aktifEkran.get()) gecis->Goster();
}

void GUI_Ayarlar::update() {
  // Same path as the back button, so unsaved changes are dropped.
  if (eng::input().keyDown(eng::Key::Escape)) AnaMenu_Click();
}

bool GUI_Ayarlar::onMessage(std::string_view name) {
  // Links the text given to invoke in Kaydet_Click to the method. The two strings must stay equal,
  // or the delayed call finds nothing to run.
  return mesajCevapla(*this, name, {{"IsimKaydet", &GUI_Ayarlar::IsimKaydet}});
}

void GUI_Ayarlar::KontroluTersCevir() {
  Ses::ButonTik();
  // Flipped before the picture is chosen, so the box shows the new state.
  tersCevir = !tersCevir;
  goster(TersCevir, tersCevir ? Onayli : Onaysiz);
}

void GUI_Ayarlar::KontrolButonuTik() {
  Ses::ButonTik();
  butonlariGoster = !butonlariGoster;
  goster(KontrolButonlari, butonlariGoster ? Onayli : Onaysiz);
}

void GUI_Ayarlar::TR() {
  Ses::ButonTik();
  // Both frames are set on each press, so one language is marked at a time, and pressing the
  // chosen one again changes nothing.
  TRsecildi = true;
  goster(BayrakTR, DilAktifCerceve);
  goster(BayrakEN, DilPasifCerceve);
}

void GUI_Ayarlar::EN() {
  Ses::ButonTik();
  TRsecildi = false;
  goster(BayrakTR, DilPasifCerceve);
  goster(BayrakEN, DilAktifCerceve);
}

void GUI_Ayarlar::AnaMenu_Click() {
  Ses::ButonTik();
  Ekran::Yukle("Menu");
}

void GUI_Ayarlar::Kaydet_Click() {
  Ses::ButonTik();
  Tercihler::OyuncuAdi = Isim ? Isim->text : std::string();
  Tercihler::TersMi(tersCevir ? TersKontrol::Ters : TersKontrol::Normal);
  Tercihler::Dil(TRsecildi ? Diller::Turkce : Diller::Ingilizce);
  Tercihler::Kontrol(butonlariGoster ? Kontroller::Buton : Kontroller::Dokunmatik);
  if (auto* gecis = EkranDegistir::aktifEkran.get()) gecis->Gizle();
  // The fade-out runs at 4 per second and takes 0.25 s, so it is over well before this one-second
  // delay ends. Without an overlay the save still goes on.
  invoke("IsimKaydet", 1.0f);
}

void GUI_Ayarlar::IsimKaydet() { startRoutine(Web::ProfilAdiDegistir(*this, Isim ? Isim->text : std::string())); }

// The result is ignored: after a success or a failure the screen reloads, and start reads the
// stored settings again.
void GUI_Ayarlar::IsimKaydetSonucu(bool) {
  // Straight to the scene: the fade-out already ran with the save.
  eng::loadScene("Ayarlar");
}

}  // namespace velnor
