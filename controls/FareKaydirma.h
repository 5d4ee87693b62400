#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace velnor {

// Swipes and taps under the touch scheme: a tap or an upward swipe rotates, a downward swipe
// drops fast, a sideways one turns the ring (again every frame while the finger stays 30 px
// or more to that side). Raw screen pixels, y up.
class FareKaydirma : public eng::ComponentOf<FareKaydirma> {
 public:
  static constexpr float kEsik = 30.0f;  // pixels

  glm::vec3 ilkTikKonum{0.0f};
  glm::vec3 sonTikKonum{0.0f};
  // The press began on an interface button (the bar, the shop, the pause menu): that press
  // is the button's, not a gesture on the board.
  bool butondaBasladi = false;

  void update() override;
  // ParmakCekme: the finger was lifted this frame.
  void HareketEttir(bool ParmakCekme);

 private:
  static bool ButonAltinda(glm::vec2 p);
};

}  // namespace velnor
