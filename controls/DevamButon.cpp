/*
 * Closes the active game's pause menu; the cue plays even without a game.
 */
#include "controls/DevamButon.h"

#include "fx/Ses.h"
#include "play/Oyun.h"

namespace velnor {

void DevamButon::onPointerUp() {
  if (Oyun* oyun = Oyun::AktifOyun.get()) oyun->BekleMenuGoster(false);
  Ses::MenuKapat();
}

}  // namespace velnor
