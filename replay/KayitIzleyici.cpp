/*
 * Turns presses on the controls over a watched replay into a playback speed. Duraklat_Click,
 * Hiz_Click and UygulamaDurdu change the hold flags and the chosen speed; HiziVer then hands the
 * resulting speed to the player in OyunKaydi, and Yaz redraws captions and colours from the same
 * fields. Dokun finds the button by screen position and Tikla by object, and both end in the same
 * click methods. Leaving goes to OyunKaydi::Birak.
 */
#include "replay/KayitIzleyici.h"

#include <string>

#include "common/Sifirlama.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "fx/Ses.h"
#include "prefs/Tercihler.h"
#include "replay/OyunKaydi.h"

namespace velnor {

eng::Ref<KayitIzleyici> KayitIzleyici::Aktif;

namespace {
const bool kSifirlama = sifirlamaKaydet([] { KayitIzleyici::Aktif.reset(); });

bool turkce() { return Tercihler::Dil() == Diller::Turkce; }

bool uzerinde(const eng::Ref<eng::GameObject>& go, glm::vec2 px) {
  eng::GameObject* g = go.get();
  if (!g || !g->activeInHierarchy()) return false;
  auto* r = g->getComponent<eng::UiRect>();
  return r && r->screenRect().contains(px);
}
}  // namespace

void KayitIzleyici::awake() { Aktif = this; }

void KayitIzleyici::start() {
  if (turkce() && CikYazi) CikYazi->text = "Çık";
  Yaz();
}

void KayitIzleyici::Yaz() {
  const bool tutuluyor = tutuluyor_ || uygulamaDurdu_;
  if (DuraklatYazi)
    DuraklatYazi->text = tutuluyor ? (turkce() ? "Oynat" : "Play") : (turkce() ? "Duraklat" : "Pause");
  if (DurumYazi)
    DurumYazi->text = (turkce() ? "Tekrar " : "Replay ") +
                      (tutuluyor ? std::string(turkce() ? "durdu" : "held") : std::to_string(hiz_) + "x");
  const struct {
    int hiz;
    eng::GameObject* buton;
    eng::Text* yazi;
  } hizlar[] = {{1, Hiz1Buton.get(), Hiz1Yazi.get()}, {2, Hiz2Buton.get(), Hiz2Yazi.get()},
                {4, Hiz4Buton.get(), Hiz4Yazi.get()}};
  for (const auto& h : hizlar) {
    // The chosen speed stays lit during a hold, so the player sees what going on will return to.
    const bool secili = h.hiz == hiz_;
    if (h.buton)
      if (auto* img = h.buton->getComponent<eng::Image>()) img->color = secili ? SeciliHizRengi : HizRengi;
    if (h.yazi) h.yazi->color = secili ? glm::vec4(0.10f, 0.08f, 0.04f, 1.0f) : glm::vec4(1.0f);
  }
}

void KayitIzleyici::HiziVer() {
  // A hold is speed 0 for the player while hiz_ keeps its value: held at 4x, the replay goes on at
  // 4x.
  OyunKaydi::Oynatici().setSpeed(tutuluyor_ || uygulamaDurdu_ ? 0 : hiz_);
  Yaz();
}

void KayitIzleyici::Tut(bool tut) {
  tutuluyor_ = tut;
  HiziVer();
}

void KayitIzleyici::UygulamaDurdu(bool durdu) {
  // Kept apart from tutuluyor_, so a replay the player held before the app went away is still held
  // when it comes back.
  uygulamaDurdu_ = durdu;
  HiziVer();
}

void KayitIzleyici::Duraklat_Click() {
  Ses::ButonTik();
  Tut(!tutuluyor_);
}

void KayitIzleyici::Hiz_Click(int hiz) {
  Ses::ButonTik();
  hiz_ = hiz;
  // Choosing a speed also ends a hold; this call applies hiz_.
  Tut(false);
}

void KayitIzleyici::Cik_Click() {
  Ses::ButonTik();
  OyunKaydi::Birak();
}

void KayitIzleyici::Dokun(glm::vec2 px) {
  if (uzerinde(DuraklatButon, px)) Duraklat_Click();
  else if (uzerinde(Hiz1Buton, px)) Hiz_Click(1);
  else if (uzerinde(Hiz2Buton, px)) Hiz_Click(2);
  else if (uzerinde(Hiz4Buton, px)) Hiz_Click(4);
  else if (uzerinde(CikButon, px)) Cik_Click();
}

void KayitIzleyici::Tikla(eng::GameObject& go) {
  if (&go == DuraklatButon.get()) Duraklat_Click();
  else if (&go == Hiz1Buton.get()) Hiz_Click(1);
  else if (&go == Hiz2Buton.get()) Hiz_Click(2);
  else if (&go == Hiz4Buton.get()) Hiz_Click(4);
  else if (&go == CikButon.get()) Cik_Click();
}

}  // namespace velnor
