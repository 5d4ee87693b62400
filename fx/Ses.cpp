#include "fx/Ses.h"

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Engine.h"
#include "prefs/Tercihler.h"

namespace velnor {

eng::Ref<Ses> Ses::AktifSes;
eng::Ref<eng::AudioSource> Ses::yokEtSes;
const bool Ses::sifirlamaKayitli_ = [] {
  eng::registerProcessResetHook([] {
    AktifSes.reset();
    yokEtSes.reset();
  });
  return true;
}();

namespace {

constexpr float kMuzikHedefSes = 0.7f;
constexpr float kMuzikArtisHizi = 0.05f;  // volume per second while fading in

void Cal(const char* ad, float ton = 0.0f) {
  if (Ses* s = Ses::AktifSes.get()) s->SesCal(ad, ton);
}

}  // namespace

void Ses::awake() { AktifSes = this; }

void Ses::update() {
  Ses* aktif = AktifSes.get();
  if (!aktif) return;
  if (eng::AudioSource* m = aktif->ArkaPlanMuzik1.get())
    if (m->volume() < kMuzikHedefSes) m->setVolume(m->volume() + eng::deltaTime() * kMuzikArtisHizi);
}

eng::AudioSource* Ses::KaynakBul(std::string_view ad) const {
  for (eng::AudioSource* a : gameObject().getComponents<eng::AudioSource>()) {
    if (!a->clip || a->clip->name.empty()) continue;
    if (a->clip->name.find(ad) != std::string::npos) return a;
  }
  return nullptr;
}

void Ses::SesCal(const std::string& sesDosyasi, float sesTonu) {
  if (!Tercihler::SesDurumu()) return;
  eng::AudioSource* a = KaynakBul(sesDosyasi);
  if (!a) return;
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

void Ses::YokEt(float sesTonu) {
  if (!Tercihler::SesDurumu()) return;
  if (!yokEtSes) {
    Ses* aktif = AktifSes.get();
    if (!aktif) return;
    yokEtSes = aktif->KaynakBul("yoket");
  }
  eng::AudioSource* a = yokEtSes.get();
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
