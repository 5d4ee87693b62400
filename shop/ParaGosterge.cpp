#include "shop/ParaGosterge.h"

#include <string>

#include "ads/AdManager.h"
#include "common/Arayuz.h"
#include "prefs/Tercihler.h"

namespace velnor {

void ParaGosterge::start() {
  bagla(videoIzleButon, [] { AdManager::videoIzleParaKazan(); });
}

void ParaGosterge::update() {
  // Every frame: the advert can become ready (or be used up) at any time.
  if (eng::Image* i = VideoIzleButonImage.get()) i->sprite = AdManager::elmasReklamHazir() ? VideoIzleAktif : VideoIzlePasif;
  const int32_t simdi = Tercihler::Para();
  if (para == simdi) return;
  para = simdi;
  const std::string yazi = std::to_string(para);
  if (eng::Text* t = paraText.get()) t->text = yazi;
  if (eng::Text* t = paraGolgeText.get()) t->text = yazi;
}

}  // namespace velnor
