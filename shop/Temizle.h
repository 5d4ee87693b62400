#pragma once
#include "shop/ParaliGuc.h"

namespace velnor {

// Power-up: every row that holds a box is cleared, one after another and with no score,
// and a new piece starts.
class Temizle : public eng::ComponentOf<Temizle, ParaliGuc> {
 public:
  Temizle() : ComponentOf(kVarsayilanBedel) {}
  static constexpr int32_t kVarsayilanBedel = 150;

 protected:
  void Etki() override;
};

}  // namespace velnor
