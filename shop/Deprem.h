#pragma once
#include "shop/ParaliGuc.h"

namespace velnor {

// Power-up, the earthquake: every box drops as far as it can in its column, full rows then
// clear and score as in play, and a new piece starts. The game is held from the purchase
// until the boxes drop.
class Deprem : public eng::ComponentOf<Deprem, ParaliGuc> {
 public:
  Deprem() : ComponentOf(kVarsayilanBedel) {}
  static constexpr int32_t kVarsayilanBedel = 150;

 protected:
  bool Odendi() override;
  void Etki() override;
};

}  // namespace velnor
