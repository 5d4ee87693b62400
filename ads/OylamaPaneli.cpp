#include "ads/OylamaPaneli.h"

#include "ads/IARManager.h"
#include "common/Arayuz.h"
#include "fx/Ses.h"
#include "prefs/Tercihler.h"

namespace velnor {

void OylamaPaneli::start() {
  bagla(RateButon, [this] { startRoutine(Rate()); });
  bagla(CloseButon, [this] {
    gameObject().setActive(false);
    Ses::MenuKapat();
  });
  if (Tercihler::Dil() == Diller::Turkce) {
    if (auto* t = MesajText.get()) t->text = "Velnor'u beğendiyseniz, lütfen değerlendirmek için bir dakikanızı ayırın!";
    if (auto* t = KapatText.get()) t->text = "Kapat";
    if (auto* t = OylaText.get()) t->text = "Oyla";
  }
}

eng::Routine OylamaPaneli::Rate() {
  // Hosted here, so hiding the panel stops the review wherever it has got to.
  if (auto* m = iar.get()) startRoutine(m->RequestReviews());
  co_await eng::waitSeconds(1.0);
  gameObject().setActive(false);
}

}  // namespace velnor
