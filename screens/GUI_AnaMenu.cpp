/*
 * Fills the main menu and turns its buttons into scene changes, a rewarded video or leaving the
 * app. start does the set-up: it wires the buttons, asks for the fade-in, starts the login and
 * writes the captions and the best score. The leaders' rows wait for the login's answer, which
 * GirisYapildi takes.
 */
#include "screens/GUI_AnaMenu.h"

#include "ads/AdManager.h"
#include "common/Arayuz.h"
#include "engine/platform/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "fx/Ses.h"
#include "online/Bayrak.h"
#include "online/OyunOzeti.h"
#include "online/Web.h"
#include "prefs/Tercihler.h"
#include "screens/Ekran.h"
#include "screens/EkranDegistir.h"

namespace velnor {

namespace {
// A text the scene did not wire is skipped, so callers need no check of their own.
void yaz(const eng::Ref<eng::Text>& t, const std::string& metin) {
  if (auto* p = t.get()) p->text = metin;
}
// A menu button's press: logged, and the click sound.
void tikla(const char* kayit) {
  eng::log(kayit);
  Ses::ButonTik();
}
}  // namespace

void GUI_AnaMenu::start() {
  yaz(VersiyonText, "Versiyon: " + eng::app::appVersion() + "\r\n" + kEmegiGecenler);
  bagla(BtnOyna, [this] { Oyna_Click(); });
  bagla(BtnAyarlar, [this] { Ayarlar_Click(); });
  bagla(BtnCikis, [this] { Cikis_Click(); });
  bagla(BtnSkorListesi, [this] { SkorListesi_Click(); });
  bagla(BtnReklamIzle, [this] { VideoIzleCanKazan_Click(); });
  bagla(BtnIstatistik, [this] { Istatistik_Click(); });
  bagla(BtnOzetKapat, [this] { OzetKapat_Click(); });
  if (auto* gecis = EkranDegistir::aktifEkran.get()) gecis->Goster();
  startRoutine(Web::Giris(*this));
  // Turkish needs no branch, because the captions then keep the texts the scene was built with.
  if (Tercihler::Dil() == Diller::Ingilizce) {
    yaz(OynaButonText, "Play");
    yaz(SkorListesiText, "Score List");
    yaz(AyarButonText, "Settings");
    yaz(CikisButonText, "Quit");
    yaz(EnIyiSkorText, "Best Score:");
    yaz(IstatistikButonText, "Statistics");
    yaz(VideoIzleText, "Watch Video");
    yaz(OzetBaslikText, "Game Over");
    yaz(OzetKapatText, "OK");
  }
  // Shown once, for the game whose result could not be sent.
  const bool ozetli = OyunOzeti::MenudeGoster && OyunOzeti::Son;
  // Cleared only after `ozetli` has read it, so a later visit to the menu hides the window again.
  // `ozetli` also requires a stored game, which makes the dereference of Son below valid.
  OyunOzeti::MenudeGoster = false;
  if (eng::GameObject* pencere = OzetPenceresi.get()) pencere->setActive(ozetli);
  if (OyunOzeti* ozet = Ozet.get(); ozet && ozetli) ozet->Goster(*OyunOzeti::Son, true);
  yaz(EnIyiSkor, std::to_string(Tercihler::EnIyiSkor()));
}

void GUI_AnaMenu::update() {
  // The phone's back key leaves the game from here, at once, the summary's window shown or
  // not: the menu's own rule, which the window (ours, over it) doesn't change.
  if (eng::input().keyDown(eng::Key::Escape)) eng::app::quitApp();
}

void GUI_AnaMenu::GirisYapildi(const std::string& OyuncuAdi, const std::vector<Skor>& Siralama) {
  // The server's name replaces the local one, and the settings screen will offer it in its name
  // field.
  Tercihler::OyuncuAdi = OyuncuAdi;
  const eng::Ref<eng::Text>* isimler[] = {&Isim1, &Isim2, &Isim3};
  const eng::Ref<eng::Text>* puanlar[] = {&Puan1, &Puan2, &Puan3};
  const eng::Ref<eng::Image>* bayraklar[] = {&Bayrak1, &Bayrak2, &Bayrak3};
  // Bounded by the three rows and by the answer's length: with two players the third row stays as
  // it was built.
  for (size_t i = 0; i < 3 && i < Siralama.size(); ++i) {
    yaz(*isimler[i], Siralama[i].isim);
    if (auto* b = bayraklar[i]->get()) {
      b->sprite = Bayrak::getBayrak(Siralama[i].ulke);
      b->enabled = b->sprite != nullptr;  // no white box for a code without a picture
    }
    yaz(*puanlar[i], std::to_string(Siralama[i].puan));
  }
}

// Like the other scene buttons, this leaves through Ekran::Yukle, which uses the transition
// overlay if one is active and loads the scene directly if not.
void GUI_AnaMenu::Oyna_Click() {
  tikla("OYNA");
  Ekran::Yukle("Oyun");
}

void GUI_AnaMenu::SkorListesi_Click() {
  tikla("SKOR LİSTESİ");
  Ekran::Yukle("SkorListesi");
}

void GUI_AnaMenu::Ayarlar_Click() {
  tikla("AYARLAR");
  Ekran::Yukle("Ayarlar");
}

void GUI_AnaMenu::Cikis_Click() {
  tikla("ÇIKIŞ");
  eng::app::quitApp();
}

void GUI_AnaMenu::Istatistik_Click() {
  tikla("İSTATİSTİK");
  Ekran::Yukle("Istatistik");
}

// Only hides the window; the menu under it is already set up, and the summary's data stays in
// OyunOzeti.
void GUI_AnaMenu::OzetKapat_Click() {
  Ses::ButonTik();
  if (eng::GameObject* pencere = OzetPenceresi.get()) pencere->setActive(false);
}

// Goes straight to AdManager, without the log entry and click sound that tikla gives the other
// menu buttons.
void GUI_AnaMenu::VideoIzleCanKazan_Click() { AdManager::videoIzleParaKazan(); }

}  // namespace velnor
