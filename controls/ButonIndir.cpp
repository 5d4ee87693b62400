#include "controls/ButonIndir.h"

#include "engine/core/Engine.h"
#include "play/Nesne.h"

namespace velnor {

void ButonIndir::onPointerUp() {
  if (eng::engine().timeScale == 0.0f) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Indir();
}

}  // namespace velnor
