/*
 * Asks the active Map for a Sol turn while the button is pressed and timeScale is not zero.
 */
#include "controls/ButonSagaKaydir.h"

#include "common/ParmakKaydirmaYonu.h"
#include "engine/core/Engine.h"
#include "play/Map.h"

namespace velnor {

void ButonSagaKaydir::onPointerOver() {
  if (!Basili || eng::engine().timeScale == 0.0f) return;
  if (Map* m = Map::AktifMap.get()) m->Kaydir(ParmakKaydirmaYonu::Sol);
}

}  // namespace velnor
