/*
 * Hands YeniParca a fresh Cubuk; without an active game nothing is replaced.
 */
#include "shop/ParaliCubuk.h"

#include <memory>

#include "fx/Ses.h"
#include "play/Cubuk.h"

namespace velnor {

void ParaliCubuk::Etki() {
  Ses::Temizle();
  YeniParca(std::make_shared<Cubuk>());
}

}  // namespace velnor
