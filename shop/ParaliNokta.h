#pragma once
#include "shop/ParaliGuc.h"

namespace velnor {

// Power-up: the falling piece is replaced by a new single box, which takes its whole row
// with it when it lands.
class ParaliNokta : public eng::ComponentOf<ParaliNokta, ParaliGuc> {
 public:
  ParaliNokta() : ComponentOf(kVarsayilanBedel) {}
  static constexpr int32_t kVarsayilanBedel = 75;

 protected:
  void Etki() override;
};

}  // namespace velnor
