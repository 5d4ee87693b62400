/*
 * Looks up the text once in start and rewrites it on each update from the active game's elapsed
 * time, if both exist.
 */
#include "screens/GecmisZamanGoster.h"

#include "common/Tool.h"
#include "play/Oyun.h"

namespace velnor {

void GecmisZamanGoster::start() { GecenZamanText = gameObject().getComponent<eng::WorldText>(); }

void GecmisZamanGoster::update() {
  eng::WorldText* t = GecenZamanText.get();
  Oyun* oyun = Oyun::AktifOyun.get();
  if (t && oyun) t->text = Tool::getZamanStr(oyun->GecenZaman);
}

}  // namespace velnor
