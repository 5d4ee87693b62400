#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Fast-drop play button: acts when a press that began on it is released, wherever the pointer is.
class ButonIndir : public eng::ComponentOf<ButonIndir> {
 public:
  void onPointerUp() override;
};

}  // namespace velnor
