/*
 * Copies a finished game's figures into the summary panel's texts and switches the panel on or
 * off. The result waits in statics, so it outlives the panel that shows it.
 */
#include "online/OyunOzeti.h"

#include <string>

#include "common/Sifirlama.h"
#include "common/Tool.h"
#include "prefs/Tercihler.h"

namespace velnor {

std::optional<OyunOzeti::Sonuc> OyunOzeti::Son;
bool OyunOzeti::MenudeGoster = false;

namespace {

// Statics survive scene loads, so this callback has to empty them, or an old result could still be
// shown.
const bool kSifirlama = sifirlamaKaydet([] {
  OyunOzeti::Son.reset();
  OyunOzeti::MenudeGoster = false;
});

// A text the scene left unset is skipped.
void yaz(const eng::Ref<eng::Text>& t, const std::string& metin) {
  if (eng::Text* p = t.get()) p->text = metin;
}

}  // namespace

void OyunOzeti::awake() {
  if (Tercihler::Dil() != Diller::Ingilizce) return;
  for (auto& [t, metin] : Ingilizce) yaz(t, metin);
}

void OyunOzeti::Goster(const Sonuc& s, bool sunucuYok) {
  yaz(OzetPuan, std::to_string(s.puan));
  yaz(OzetCubuk, std::to_string(s.cubuk));
  yaz(OzetSeviye, std::to_string(s.seviye));
  yaz(OzetSure, Tool::getZamanStr(static_cast<float>(s.sure)));
  // Appended: g++ 12 sees an overlap that is not there in "+" + a temporary (-Wrestrict).
  std::string para(1, '+');
  para += std::to_string(s.para);
  yaz(OzetPara, para);
  if (eng::GameObject* g = YeniRekor.get()) g->setActive(s.yeniRekor);
  if (eng::GameObject* g = SunucuYok.get()) g->setActive(sunucuYok);
  // Shown last, once the texts hold the new figures.
  gameObject().setActive(true);
}

void OyunOzeti::Gizle() { gameObject().setActive(false); }

}  // namespace velnor
