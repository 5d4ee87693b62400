#pragma once
#include <string_view>

#include "engine/core/Component.h"

namespace velnor {

// The main-menu button (also Escape while its object is active): the game-over cue, then
// the main menu one second later.
class AnaMenu : public eng::ComponentOf<AnaMenu> {
 public:
  void update() override;
  void onPointerUp() override { OnMouseUp(); }
  bool onMessage(std::string_view name) override;
  void OnMouseUp();
  void MenuyeDon();
};

}  // namespace velnor
