#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velnor {

// Tells a first-time player the controls, once: a card over the play field with the touches
// (or, under the button scheme, the buttons) and, on the desktop, the keys, in the game's
// language. It takes no input of its own, so
// the first touch or key both plays and dismisses it; from then on a file in the data folder
// ("controls-hint-seen", not a preference) keeps it from showing again. A replay being
// watched never shows it.
class KontrolIpucu : public eng::ComponentOf<KontrolIpucu> {
 public:
  static constexpr const char* kDosyaAdi = "controls-hint-seen";

  eng::Ref<eng::GameObject> Kart;  // the card, shown or hidden as a whole
  eng::Ref<eng::Text> BaslikYazi, MetinYazi, AltYazi;

  // Already seen on this device (the file in the data folder; with no data folder, never).
  static bool Goruldu();

  void start() override;
  void update() override;

 private:
  void Kapat();
};

}  // namespace velnor
