#include "fx/Ses.h"

#include "common/Sifirlama.h"
#include "engine/core/Engine.h"
#include "prefs/Tercihler.h"

namespace velnor {

eng::Ref<Ses> Ses::AktifSes;
// The initializer matters for its side effect: it hands over a callback that clears AktifSes.
const bool Ses::sifirlamaKayitli_ = sifirlamaKaydet([] { AktifSes.reset(); });

namespace {

constexpr float kMuzikHedefSes = 0.7f;
constexpr float kMuzikArtisHizi = 0.05f;  // volume per second while fading in

// The music preference's setter starts and stops the music through its hook. Set where the
// player is defined: a program that plays sound links this file.
const bool kMuzikKancasiKurulu = [] {
  Tercihler::MuzikKancasi([](bool ac) { ac ? Ses::ArkalanSesAc() : Ses::ArkalanSesKapat(); });
  return true;
}();

void Cal(const char* ad, float ton = 0.0f) {
  if (Ses* s = Ses::AktifSes.get()) s->SesCal(ad, ton);
}

}  // namespace

void Ses::awake() { AktifSes = this; }

void Ses::update() {
  Ses* aktif = AktifSes.get();
  if (!aktif) return;
  // Rising from 0 to 0.7 at 0.05 per second takes 14 seconds; the check comes before the addition,
  // so the volume can pass the goal by one frame's step.
  if (eng::AudioSource* m = aktif->ArkaPlanMuzik1.get())
    if (m->volume() < kMuzikHedefSes) m->setVolume(m->volume() + eng::deltaTime() * kMuzikArtisHizi);
}

// Matches by substring, so "kon" finds any clip whose name contains it, and the first matching
// source wins.
eng::AudioSource* Ses::KaynakBul(std::string_view ad) const {
  auto uyar = [&](const eng::AudioSource& a) {
    return a.clip && !a.clip->name.empty() && a.clip->name.find(ad) != std::string::npos;
  };
  // A copy of this component inherits the cache: only a source of this object counts.
  const auto kayit = kaynaklar_.find(ad);
  // A cached source is tested again because its clip may have changed since; a stale entry falls
  // through to the search, which replaces it.
  if (kayit != kaynaklar_.end())
    if (eng::AudioSource* a = kayit->second.get(); a && &a->gameObject() == &gameObject() && uyar(*a)) return a;
  for (eng::AudioSource* a : gameObject().getComponents<eng::AudioSource>())
    if (uyar(*a)) {
      kaynaklar_[std::string(ad)] = a;
      return a;
    }
  return nullptr;
}

void Ses::SesCal(const std::string& sesDosyasi, float sesTonu) {
  if (!Tercihler::SesDurumu()) return;
  eng::AudioSource* a = KaynakBul(sesDosyasi);
  if (!a) return;
  // A tone of 0 leaves the source's pitch as it is, including one set by an earlier call.
  if (sesTonu > 0.0f) a->setPitch(sesTonu);
  a->play();
}

void Ses::Olmadi() { Cal("olmadi"); }
void Ses::Kaydir(float sesTonu) { Cal("kaydir", sesTonu); }
void Ses::Donder() { Cal("donder"); }
void Ses::Hizli() { Cal("hizli"); }
void Ses::Indir() { Cal("kon"); }
void Ses::Seviye() { Cal("seviye"); }
void Ses::Menu() { Cal("menuac"); }
void Ses::MenuKapat() { Cal("menukapat"); }
void Ses::ButonTik() { Cal("tik"); }
void Ses::Can() { Cal("can"); }
void Ses::Temizle() { Cal("temizle"); }

// Unlike SesCal, this sets the pitch whatever its value.
void Ses::YokEt(float sesTonu) {
  if (!Tercihler::SesDurumu()) return;
  Ses* aktif = AktifSes.get();
  eng::AudioSource* a = aktif ? aktif->KaynakBul("yoket") : nullptr;
  if (!a) return;
  // Restart one step higher each time: rows cleared in quick succession cut the last one short.
  a->stop();
  a->setPitch(sesTonu);
  a->play();
}

void Ses::OyunBitti() {
  ArkalanSesKapat();
  Cal("bitti");
}

void Ses::ArkalanSesAc() {
  Ses* aktif = AktifSes.get();
  if (!aktif) return;
  if (eng::AudioSource* m = aktif->ArkaPlanMuzik1.get()) {
    // Starting silent lets update fade the music in.
    m->setVolume(0.0f);
    m->play();
  }
}

void Ses::ArkalanSesKapat() {
  Ses* aktif = AktifSes.get();
  if (!aktif) return;
  if (eng::AudioSource* m = aktif->ArkaPlanMuzik1.get()) m->stop();
}

}  // namespace velnor
