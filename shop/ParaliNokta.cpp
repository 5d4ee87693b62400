/*
 * Passes a Nokta to YeniParca, which destroys the current piece before queuing it.
 */
#include "shop/ParaliNokta.h"

#include <memory>

#include "fx/Ses.h"
#include "play/Nokta.h"

namespace velnor {

void ParaliNokta::Etki() {
  Ses::Temizle();
  YeniParca(std::make_shared<Nokta>());
}

}  // namespace velnor
