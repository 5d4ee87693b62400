#include "prefs/Tercihler.h"

namespace velnor {
std::string Tercihler::OyuncuAdi;
Diller Tercihler::Dil() { return Diller::Secilmedi; }
void Tercihler::Dil(Diller) {}
Kontroller Tercihler::Kontrol() { return Kontroller::Dokunmatik; }
void Tercihler::Kontrol(Kontroller) {}
TersKontrol Tercihler::TersMi() { return TersKontrol::Normal; }
void Tercihler::TersMi(TersKontrol) {}
bool Tercihler::SesDurumu() { return true; }
void Tercihler::SesDurumu(bool) {}
bool Tercihler::MuzikDurumu() { return true; }
void Tercihler::MuzikDurumu(bool) {}
int32_t Tercihler::EnIyiSkor() { return 0; }
void Tercihler::EnIyiSkor(int32_t) {}
int32_t Tercihler::Para() { return 0; }
void Tercihler::Para(int32_t) {}
int32_t Tercihler::CalistirmaSayisi() { return 0; }
void Tercihler::CalistirmaSayisi(int32_t) {}
}  // namespace velnor
