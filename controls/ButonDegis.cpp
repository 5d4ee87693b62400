/*
 * Rotates the active Nesne on release, unless timeScale is zero.
 */
#include "controls/ButonDegis.h"

#include "controls/OyunButonu.h"
#include "play/Nesne.h"

namespace velnor {

void ButonDegis::onPointerUp() {
  if (zamanDurdu()) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Degis();
}

}  // namespace velnor
