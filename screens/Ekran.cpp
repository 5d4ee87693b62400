#include "screens/Ekran.h"

#include "engine/core/Engine.h"
#include "screens/EkranDegistir.h"

namespace velnor {

void Ekran::Yukle(const std::string& sceneAdi) {
  EkranDegistir* e = EkranDegistir::aktifEkran.get();
  // An overlay left over from an unloaded scene counts as none.
  if (!e || e->gameObject().destroyed()) {
    // A copy: the caller's text may live in the scene that this load unloads.
    const std::string ad = sceneAdi;
    eng::loadScene(ad);
    return;
  }
  e->Degistir(sceneAdi);
}

}  // namespace velnor
