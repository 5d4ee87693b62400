#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Slide-right play button: while a press that began on it is down and the pointer is over it, asks for a turn
// every frame; the ring itself paces the turns.
class ButonSagaKaydir : public eng::ComponentOf<ButonSagaKaydir> {
 public:
  bool Basili = false;

  void onPointerDown() override { Basili = true; }
  void onPointerUp() override { Basili = false; }
  void onPointerOver() override;
};

}  // namespace velnor
