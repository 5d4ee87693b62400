#pragma once
#include "common/ParmakKaydirmaYonu.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace velnor {

// The play buttons do nothing while game time is stopped.
inline bool zamanDurdu() { return eng::engine().timeScale == 0.0f; }

// Asks the active board for a turn.
void kaydirmaIste(ParmakKaydirmaYonu yon);

// A slide play button: while a press that began on it is down and the pointer is over it,
// asks for a turn every frame; the ring itself paces the turns.
template <class Ben, ParmakKaydirmaYonu Yon>
class KaydirmaButonu : public eng::ComponentOf<Ben> {
 public:
  bool Basili = false;

  void onPointerDown() override { Basili = true; }
  void onPointerUp() override { Basili = false; }
  void onPointerOver() override {
    if (Basili && !zamanDurdu()) kaydirmaIste(Yon);
  }
};

}  // namespace velnor
