/*
 * Turns the background music on at start if the saved preference allows it.
 */
#include "scenes/MuzikBaslat.h"

#include "fx/Ses.h"
#include "prefs/Tercihler.h"

namespace velnor {

void MuzikBaslat::start() {
  if (Tercihler::MuzikDurumu()) Ses::ArkalanSesAc();
}

}  // namespace velnor
