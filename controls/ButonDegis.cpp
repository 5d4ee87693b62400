#include "controls/ButonDegis.h"

#include "engine/core/Engine.h"
#include "play/Nesne.h"

namespace velnor {

void ButonDegis::onPointerUp() {
  if (eng::engine().timeScale == 0.0f) return;
  if (Nesne* n = Nesne::AktifNesne.get()) n->Degis();
}

}  // namespace velnor
