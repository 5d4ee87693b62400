#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Starts the background music with the game scene when the music preference is on.
// Stand-in until the in-game panel takes this over.
class MuzikBaslat : public eng::ComponentOf<MuzikBaslat> {
 public:
  void start() override;
};

}  // namespace velnor
