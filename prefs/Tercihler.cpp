/*
 * Keeps the player's choices and counters in the engine's key-value store, falling back on
 * defaults when there is none. The language, control and direction choices are cached once read,
 * the coin and run counts only once written, and the sound, music and best-score values go to the
 * store on every call. Setters fill the cache before the store, so a cached value holds for the
 * run even without one. OnbellekTemizle makes the next reads go back to the store.
 */
#include "prefs/Tercihler.h"

#include <array>
#include <optional>
#include <utility>

#include "common/Sifirlama.h"
#include "engine/platform/App.h"
#include "engine/core/Engine.h"
#include "engine/platform/KeyValueStorage.h"

namespace velnor {

namespace {

std::optional<Kontroller> secilenKontrol;
// The counters are read straight from the store until written.
std::optional<int32_t> para;
std::optional<int32_t> calistirmaSayisi;

eng::KeyValueStorage* depo() { return eng::engine().store; }

std::function<void(bool)>& muzikKancasi() {
  // Neither OnbellekTemizle nor the reset clears this hook; it stays until MuzikKancasi replaces
  // it.
  static std::function<void(bool)> k;
  return k;
}

int32_t intOku(const std::string& key, int32_t def) {
  auto* s = depo();
  return s ? s->getInt(key, def) : def;
}
void intYaz(const std::string& key, int32_t v) {
  if (auto* s = depo()) s->setInt(key, v);
}
std::string yaziOku(const std::string& key) {
  auto* s = depo();
  return s ? s->getString(key, "") : std::string();
}
void yaziYaz(const std::string& key, const std::string& v) {
  if (auto* s = depo()) s->setString(key, v);
}

// A choice stored as one of two words, cached once read. A missing word takes the first-run
// value (and stores it); an unknown one reads as Secilmedi, uncached.
template <class E>
struct IkiliSecim {
  const char* anahtar;
  std::array<std::pair<E, const char*>, 2> kelimeler;
  E secilen = E::Secilmedi;

  template <class F>
  E oku(F ilkDeger) {
    if (secilen != E::Secilmedi) return secilen;
    const std::string kelime = yaziOku(anahtar);
    if (kelime.empty()) {
      // yaz also sets secilen, so the first-run value is what gets returned. ilkDeger is called
      // only when no word is stored.
      yaz(ilkDeger());
    } else {
      for (const auto& [deger, ad] : kelimeler)
        if (kelime == ad) secilen = deger;
    }
    return secilen;
  }
  void yaz(E v) {
    secilen = v;
    // Secilmedi matches no pair and is stored as an empty word, which the next read treats as a
    // first run.
    const char* kelime = "";
    for (const auto& [deger, ad] : kelimeler)
      if (deger == v) kelime = ad;
    yaziYaz(anahtar, kelime);
  }
};

IkiliSecim<Diller> dil{"DIL", {{{Diller::Turkce, "TR"}, {Diller::Ingilizce, "EN"}}}};
IkiliSecim<TersKontrol> ters{"TERS", {{{TersKontrol::Normal, "NORMAL"}, {TersKontrol::Ters, "TERS"}}}};

const bool kResetRegistered = sifirlamaKaydet([] {
  Tercihler::OnbellekTemizle();
  // Not part of the cache, so OnbellekTemizle leaves it and it is cleared separately.
  Tercihler::OyuncuAdi.clear();
});

}  // namespace

std::string Tercihler::OyuncuAdi;

void Tercihler::OnbellekTemizle() {
  dil.secilen = Diller::Secilmedi;
  secilenKontrol.reset();
  ters.secilen = TersKontrol::Secilmedi;
  para.reset();
  calistirmaSayisi.reset();
}

Diller Tercihler::Dil() {
  // The answer is stored by oku, so a later change of the device language does not alter it.
  return dil.oku([] {
    // First run: follow the device language.
    const bool turkce = eng::app::systemLanguage().find("Turk") != std::string::npos;
    return turkce ? Diller::Turkce : Diller::Ingilizce;
  });
}

void Tercihler::Dil(Diller v) { dil.yaz(v); }

Kontroller Tercihler::Kontrol() {
  // A missing value is cached as 0 but not written back, unlike the two-word choices.
  if (!secilenKontrol) secilenKontrol = static_cast<Kontroller>(intOku("KONTROL", 0));
  return *secilenKontrol;
}

void Tercihler::Kontrol(Kontroller v) {
  secilenKontrol = v;
  intYaz("KONTROL", static_cast<int32_t>(v));
}

TersKontrol Tercihler::TersMi() {
  return ters.oku([] { return TersKontrol::Normal; });
}

void Tercihler::TersMi(TersKontrol v) { ters.yaz(v); }

// Sound is on until it is switched off; a stored number other than 1 reads as off.
bool Tercihler::SesDurumu() { return intOku("ses", 1) == 1; }
void Tercihler::SesDurumu(bool v) { intYaz("ses", v ? 1 : 0); }

bool Tercihler::MuzikDurumu() { return intOku("muzik", 1) == 1; }
void Tercihler::MuzikDurumu(bool v) {
  intYaz("muzik", v ? 1 : 0);
  // Runs after the write, so a hook that asks MuzikDurumu gets the stored new value. It is called
  // even when the setting did not change.
  if (const auto& kanca = muzikKancasi()) kanca(v);
}

void Tercihler::MuzikKancasi(std::function<void(bool)> kanca) { muzikKancasi() = std::move(kanca); }

int32_t Tercihler::EnIyiSkor() { return intOku("EnIyiSkor", 0); }
void Tercihler::EnIyiSkor(int32_t v) { intYaz("EnIyiSkor", v); }

// A player with no stored count starts with 100. Reading does not fill the cache, so the store is
// asked each time until the first write.
int32_t Tercihler::Para() { return para ? *para : intOku("para", 100); }
void Tercihler::Para(int32_t v) {
  para = v;
  intYaz("para", v);
}

int32_t Tercihler::CalistirmaSayisi() {
  return calistirmaSayisi ? *calistirmaSayisi : intOku("calistirma_sayisi", 0);
}
void Tercihler::CalistirmaSayisi(int32_t v) {
  calistirmaSayisi = v;
  intYaz("calistirma_sayisi", v);
}

}  // namespace velnor
