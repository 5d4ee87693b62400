/*
 * Puts the play field's static state back to its starting values each time the engine runs its
 * process reset hooks.
 */
#include "play/PlayFieldReset.h"

#include "engine/backend/headless/HeadlessRunner.h"
#include "play/GelecekNesne.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"

namespace velnor {

void ensurePlayFieldResetHook() {
  // Later calls return early, so the hook is not added twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  eng::registerProcessResetHook([] {
    Oyun::AktifOyun.reset();
    Oyun::oyunDuraklat = false;
    Map::AktifMap.reset();
    Nesne::AktifNesne.reset();
    Nesne::kalanZamanMax = 1.0f;
    Izdisum::AktifIzdisum.reset();
    GelecekNesne::AktifGelecekNesne.reset();
  });
}

}  // namespace velnor
