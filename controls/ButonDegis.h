#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Rotate play button: acts when a press that began on it is released, wherever the pointer is.
class ButonDegis : public eng::ComponentOf<ButonDegis> {
 public:
  void onPointerUp() override;
};

}  // namespace velnor
