#include "prefs/Tercihler.h"

#include <optional>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/App.h"
#include "engine/core/Engine.h"
#include "engine/platform/KeyValueStore.h"
#include "fx/Ses.h"

namespace velnor {

namespace {

// "Nothing cached yet" for the counters that are read straight from the store until written.
constexpr int32_t kBos = -9999999;

Diller secilenDil = Diller::Secilmedi;
std::optional<Kontroller> secilenKontrol;
TersKontrol secilenTers = TersKontrol::Secilmedi;
int32_t para = kBos;
int32_t calisitirmaSayisi = kBos;

eng::KeyValueStore* depo() { return eng::engine().store; }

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

const bool kResetRegistered = [] {
  eng::registerProcessResetHook([] {
    secilenDil = Diller::Secilmedi;
    secilenKontrol.reset();
    secilenTers = TersKontrol::Secilmedi;
    para = kBos;
    calisitirmaSayisi = kBos;
    Tercihler::OyuncuAdi.clear();
  });
  return true;
}();

}  // namespace

std::string Tercihler::OyuncuAdi;

Diller Tercihler::Dil() {
  if (secilenDil != Diller::Secilmedi) return secilenDil;
  const std::string d = yaziOku("DIL");
  if (d.empty()) {
    // First run: follow the device language.
    const bool turkce = eng::app::systemLanguage().find("Turk") != std::string::npos;
    Dil(turkce ? Diller::Turkce : Diller::Ingilizce);
  } else if (d == "EN") {
    secilenDil = Diller::Ingilizce;
  } else if (d == "TR") {
    secilenDil = Diller::Turkce;
  }
  return secilenDil;
}

void Tercihler::Dil(Diller v) {
  secilenDil = v;
  yaziYaz("DIL", v == Diller::Turkce ? "TR" : v == Diller::Ingilizce ? "EN" : "");
}

Kontroller Tercihler::Kontrol() {
  if (!secilenKontrol) secilenKontrol = static_cast<Kontroller>(intOku("KONTROL", 0));
  return *secilenKontrol;
}

void Tercihler::Kontrol(Kontroller v) {
  secilenKontrol = v;
  intYaz("KONTROL", static_cast<int32_t>(v));
}

TersKontrol Tercihler::TersMi() {
  if (secilenTers != TersKontrol::Secilmedi) return secilenTers;
  const std::string t = yaziOku("TERS");
  if (t.empty()) {
    TersMi(TersKontrol::Normal);
  } else if (t == "NORMAL") {
    secilenTers = TersKontrol::Normal;
  } else if (t == "TERS") {
    secilenTers = TersKontrol::Ters;
  }
  return secilenTers;
}

void Tercihler::TersMi(TersKontrol v) {
  secilenTers = v;
  yaziYaz("TERS", v == TersKontrol::Normal ? "NORMAL" : v == TersKontrol::Ters ? "TERS" : "");
}

bool Tercihler::SesDurumu() { return intOku("ses", 1) == 1; }
void Tercihler::SesDurumu(bool v) { intYaz("ses", v ? 1 : 0); }

bool Tercihler::MuzikDurumu() { return intOku("muzik", 1) == 1; }
void Tercihler::MuzikDurumu(bool v) {
  intYaz("muzik", v ? 1 : 0);
  if (v)
    Ses::ArkalanSesAc();
  else
    Ses::ArkalanSesKapat();
}

int32_t Tercihler::EnIyiSkor() { return intOku("EnIyiSkor", 0); }
void Tercihler::EnIyiSkor(int32_t v) { intYaz("EnIyiSkor", v); }

int32_t Tercihler::Para() { return para != kBos ? para : intOku("para", 100); }
void Tercihler::Para(int32_t v) {
  para = v;
  intYaz("para", v);
}

int32_t Tercihler::CalistirmaSayisi() {
  return calisitirmaSayisi != kBos ? calisitirmaSayisi : intOku("calistirma_sayisi", 0);
}
void Tercihler::CalistirmaSayisi(int32_t v) {
  calisitirmaSayisi = v;
  intYaz("calistirma_sayisi", v);
}

}  // namespace velnor
