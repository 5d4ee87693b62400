#pragma once
#include "shop/ParaliGuc.h"

namespace velnor {

// Power-up: the falling piece is replaced by a new straight bar.
class ParaliCubuk : public eng::ComponentOf<ParaliCubuk, ParaliGuc> {
 public:
  ParaliCubuk() : ComponentOf(kVarsayilanBedel) {}
  static constexpr int32_t kVarsayilanBedel = 50;

 protected:
  void Etki() override;
};

}  // namespace velnor
