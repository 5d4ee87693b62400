#pragma once
#include <string_view>

#include "engine/core/Component.h"

namespace velnor {

// Vanish effect for a removed box: a burst of particles in the box's own material, the box
// hidden at once, the object destroyed two seconds after the burst.
class YokEt : public eng::ComponentOf<YokEt> {
 public:
  static constexpr float kOmur = 2.0f;  // seconds from the burst to the object's end
  int parcacikSayisi = 24;              // particles in the burst

  void start() override;
  bool onMessage(std::string_view name) override;
  // End notice of a tween on this box: it goes at once.
  void HareketBitti();
};

}  // namespace velnor
