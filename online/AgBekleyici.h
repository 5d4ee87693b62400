#pragma once
#include "engine/core/Component.h"

namespace velnor {

// For scripted headless runs against a live score server: a headless run steps its frames
// as fast as it can, so without this a request may or may not be answered within the run.
// While a request is under way, the frame waits (up to EnUzunBekleme seconds of real time)
// until the HTTP client has completed it, so the answer lands in the same frame whatever
// the machine's speed. Added by the scenario directive "wait-http"; never in a real game.
class AgBekleyici : public eng::ComponentOf<AgBekleyici> {
 public:
  float EnUzunBekleme = 10.0f;
  void update() override;
};

}  // namespace velnor
