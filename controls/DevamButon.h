#pragma once
#include "engine/core/Component.h"

namespace velnor {

// The pause menu's continue button: closes the menu, then plays the close cue.
class DevamButon : public eng::ComponentOf<DevamButon> {
 public:
  void onPointerUp() override;
};

}  // namespace velnor
