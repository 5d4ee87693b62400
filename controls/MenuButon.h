#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velnor {

// The pause button ("Duraklat Panel"): on release fills the pause menu's score and time and
// opens the menu. The keyboard's Escape reaches it as the message "OnMouseUp".
class MenuButon : public eng::ComponentOf<MenuButon> {
 public:
  eng::Ref<eng::GameObject> MenuPanel;  // hidden before the first frame
  eng::Ref<eng::Text> PuanText;
  eng::Ref<eng::Text> ZamanText;

  void start() override;
  void onPointerUp() override { OnMouseUp(); }
  bool onMessage(std::string_view name) override;
  void OnMouseUp();
};

}  // namespace velnor
