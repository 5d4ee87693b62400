#include "online/GUI_SkorListesi.h"

#include <string>

#include "common/Arayuz.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "fx/Ses.h"
#include "online/Bayrak.h"
#include "online/OyunOzeti.h"
#include "online/Web.h"
#include "prefs/Tercihler.h"
#include "replay/KayitDeposu.h"
#include "replay/OyunKaydi.h"

namespace velnor {

bool GUI_SkorListesi::OyunSonucu = false;
int32_t GUI_SkorListesi::Puan = 0;
int32_t GUI_SkorListesi::Seviye = 0;
int32_t GUI_SkorListesi::Sure = 0;

namespace {

// The ground of a row, and of the player's own.
const glm::vec4 kSatirZemini{1.0f, 1.0f, 1.0f, 0.10f};
const glm::vec4 kSenZemini{1.0f, 0.82f, 0.30f, 0.30f};

// A missing child and a child without a T both give null, so callers need one test. `cocuk` must
// not be negative: only the upper bound is checked.
template <class T>
T* cocukBileseni(eng::GameObject& satir, int cocuk) {
  return cocuk < satir.childCount() ? satir.child(cocuk).getComponent<T>() : nullptr;
}

// The hand-over of a finished game lasts for the process; a fresh one starts empty.
const bool kKayitli = [] {
  eng::registerProcessResetHook([] {
    GUI_SkorListesi::OyunSonucu = false;
    GUI_SkorListesi::Puan = 0;
    GUI_SkorListesi::Seviye = 0;
    GUI_SkorListesi::Sure = 0;
  });
  return true;
}();

}  // namespace

void GUI_SkorListesi::start() {
  eng::log("ANAMENU BUTON");
  if (eng::GameObject* go = AnaMenuButon.get())
    if (auto* buton = go->getComponent<eng::Button>()) {
      eng::Ref<GUI_SkorListesi> ben(this);
      buton->addListener([ben] {
        if (auto* e = ben.get()) e->AnaMenu_Click();
      });
    }
  eng::log("EKRAN GÖSTER");
  if (eng::GameObject* go = IzleButon.get()) {
    const bool izlenebilir = KayitDeposu::EnIyi().has_value();
    go->setActive(izlenebilir);
    // Alone, the back button takes the middle.
    if (eng::GameObject* geri = AnaMenuButon.get(); geri && !izlenebilir)
      if (auto* yer = geri->getComponent<eng::UiRect>()) yer->position.x = 0.0f;
    if (auto* buton = go->getComponent<eng::Button>(); buton && izlenebilir) {
      eng::Ref<GUI_SkorListesi> ben(this);
      buton->addListener([ben] {
        if (auto* e = ben.get()) e->Izle_Click();
      });
    }
  }

  // The layout is Turkish; English captions are written over it.
  eng::Text* baslik = metinBul("SkorListesiBaslikText");
  eng::Text* geriYazi = metinBul("AnaMenuBtnText");
  if (Tercihler::Dil() == Diller::Ingilizce) {
    eng::log("DİL AYARLARI");
    if (baslik) baslik->text = OyunSonucu ? "Game Over" : "Best Scores";
    if (geriYazi) geriYazi->text = "Back";
    metinYaz("IzleBtnText", "Watch");
  } else if (OyunSonucu && baslik) {
    baslik->text = "Oyun Bitti";
  }

  sonucModu_ = OyunSonucu;
  if (OyunOzeti* ozet = Ozet.get()) {
    if (OyunSonucu && OyunOzeti::Son)
      ozet->Goster(*OyunOzeti::Son, false);
    else
      ozet->Gizle();
  }
  if (OyunSonucu) {
    eng::log("OYUN SONUCU");
    startRoutine(Web::SonucGonder(*this, Puan, Seviye, Sure));
  } else {
    eng::log("SKOR LİSTESİ");
    startRoutine(Web::Birinciler(*this));
  }
  // Reported once: opening the list again from the menu shows the best scores.
  OyunSonucu = false;

  eng::log("SSIRALAMA DÜZENİ");
  if (eng::GameObject* sablon = Sira1Panel.get()) {
    paneller[0] = sablon;
    const float y = sablon->transform().localPosition().y;
    for (int j = 1; j < SatirSayisi; ++j) {
      eng::GameObject& kopya = eng::instantiate(*sablon, sablon->parent());
      kopya.name = "Sira" + std::to_string(j + 1) + "Panel";
      kopya.transform().setLocalPosition({-1.0f, y - SatirAraligi * static_cast<float>(j), 0.0f});
      kopya.transform().setLocalScale({1.0f, 1.0f, 1.0f});
      if (auto* t = cocukBileseni<eng::Text>(kopya, 0)) t->text = std::to_string(j + 1) + ".";
      paneller[static_cast<std::size_t>(j)] = &kopya;
      kopya.setActive(false);
    }
    sablon->setActive(false);
  }
  if (eng::GameObject* yildiz = Yildiz.get()) yildiz->setActive(false);
}

void GUI_SkorListesi::update() {
  // Escape takes the button's path, click sound included.
  if (eng::input().keyDown(eng::Key::Escape)) AnaMenu_Click();
}

void GUI_SkorListesi::AnaMenu_Click() {
  eng::log("GERİ");
  Ses::ButonTik();
  Git("Menu");
}

void GUI_SkorListesi::Izle_Click() {
  eng::log("watch: the best game's replay");
  Ses::ButonTik();
  if (OyunKaydi::EnIyiyiIzle("SkorListesi")) Git("Oyun");
}

void GUI_SkorListesi::SatirDoldur(int i, const Skor& skor) {
  // The screen has 16 rows; a longer answer shows its first 16.
  if (i < 0 || i >= SatirSayisi) return;
  eng::GameObject* satir = paneller[static_cast<std::size_t>(i)].get();
  if (!satir) return;
  satir->setActive(true);
  if (auto* t = cocukBileseni<eng::Text>(*satir, 0)) t->text = std::to_string(skor.sira) + ".";
  if (auto* t = cocukBileseni<eng::Text>(*satir, 1)) t->text = skor.isim;
  if (auto* t = cocukBileseni<eng::Text>(*satir, 2)) t->text = std::to_string(skor.puan);
  // The server marks the player's own row: a frame and a warmer ground, whatever the flag.
  if (satir->childCount() > 4) satir->child(4).setActive(skor.sen);
  if (auto* zemin = satir->getComponent<eng::Image>()) zemin->color = skor.sen ? kSenZemini : kSatirZemini;
  if (auto* resim = cocukBileseni<eng::Image>(*satir, 3)) {
    resim->sprite = Bayrak::getBayrak(skor.ulke);
    // Without a picture the widget would draw a plain box: hide it instead.
    resim->enabled = resim->sprite != nullptr;
  }
}

void GUI_SkorListesi::BirincileriGoster(const std::optional<std::vector<Skor>>& enIyiler) {
  eng::log("EN İYİLER ALINDI");
  if (!enIyiler || enIyiler->empty()) {
    Git("Menu");
    return;
  }
  SatirlariGoster(*enIyiler);
}

// Unlike the best-scores answer, an empty list keeps this screen open, with every row hidden and
// the star shown. With 5 scores, the rows at index 5 to 15 are hidden; with 16 or more the loop
// does not run.
void GUI_SkorListesi::OyunSonucuGoster(const std::vector<Skor>& enIyiler) {
  eng::log("OYUN SONUCU ALINDI");
  SatirlariGoster(enIyiler);
  for (std::size_t i = enIyiler.size(); i < static_cast<std::size_t>(SatirSayisi); ++i)
    if (eng::GameObject* satir = paneller[i].get()) satir->setActive(false);
}

void GUI_SkorListesi::SatirlariGoster(const std::vector<Skor>& skorlar) {
  for (std::size_t i = 0; i < skorlar.size(); ++i) SatirDoldur(static_cast<int>(i), skorlar[i]);
  if (eng::GameObject* yildiz = Yildiz.get()) yildiz->setActive(true);
}

void GUI_SkorListesi::SunucudanCevapAlinamadi() {
  // The player still sees the game's summary: on the menu, with a line saying why.
  if (sonucModu_ && OyunOzeti::Son) OyunOzeti::MenudeGoster = true;
  Git("Menu");
}

void GUI_SkorListesi::Git(const std::string& sahne) {
  // A copy: the load may take this screen with it.
  if (auto yukle = EkranYukle)
    yukle(sahne);
  else
    eng::loadScene(sahne);
}

}  // namespace velnor
