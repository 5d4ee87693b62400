/*
 * Passes a slide button's turn to the active Map, if any.
 */
#include "controls/OyunButonu.h"

#include "play/Map.h"

namespace velnor {

void kaydirmaIste(ParmakKaydirmaYonu yon) {
  if (Map* m = Map::AktifMap.get()) m->Kaydir(yon);
}

}  // namespace velnor
