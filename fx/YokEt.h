#pragma once
#include <string_view>

#include "engine/core/Component.h"

namespace velnor {

// Vanish effect for a removed box: a burst of particles in the box's own material, the box
// hidden at once, the object destroyed two seconds after the burst.
class YokEt : public eng::ComponentOf<YokEt> {
 public:
  int particleCount = 20;

  void start() override;
  bool onMessage(std::string_view name) override;
  void HareketBitti();

 private:
  bool basladi_ = false;
  void Baslat();
};

}  // namespace velnor
