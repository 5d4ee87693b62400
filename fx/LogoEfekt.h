#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace velnor {

// Makes the logo shimmer: its opacity drifts between half and full at random speeds, with
// random rests at either end.
class LogoEfekt : public eng::ComponentOf<LogoEfekt> {
 public:
  static constexpr float minHiz = 0.5f;
  static constexpr float maxHiz = 1.0f;

  eng::Ref<eng::Image> img;
  float hiz = 0.0f;  // opacity per second; positive brightens

  void start() override;
  void update() override;
  bool onMessage(std::string_view name) override;
  void Artir();
  void Azalt();

 private:
  void Uygula(float alfa);
};

}  // namespace velnor
