/*
 * Fast-drops the active Nesne on release, unless timeScale is zero.
 */
#include "controls/ButonIndir.h"

#include "controls/OyunButonu.h"
#include "play/Nesne.h"

namespace velnor {

void ButonIndir::onPointerUp() {
  if (zamanDurdu()) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Indir();
}

}  // namespace velnor
