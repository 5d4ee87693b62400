#include "fx/Ses.h"

namespace velnor {
eng::Ref<Ses> Ses::AktifSes;
void Ses::Olmadi() {}
void Ses::Kaydir(float) {}
void Ses::Donder() {}
void Ses::Hizli() {}
void Ses::Indir() {}
void Ses::YokEt(float) {}
void Ses::Seviye() {}
void Ses::Menu() {}
void Ses::MenuKapat() {}
void Ses::ButonTik() {}
void Ses::Can() {}
void Ses::Temizle() {}
void Ses::OyunBitti() {}
void Ses::ArkalanSesAc() {}
void Ses::ArkalanSesKapat() {}
void Ses::SesCal(const std::string&, float) {}
void Ses::awake() { AktifSes = this; }
void Ses::update() {}
eng::AudioSource* Ses::KaynakBul(std::string_view) const { return nullptr; }
}  // namespace velnor
