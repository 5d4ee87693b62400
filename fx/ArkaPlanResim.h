#pragma once
#include "engine/core/Component.h"

namespace velnor {

// Puts its object on the z axis and shrinks it to nothing when the scene starts.
class ArkaPlanResim : public eng::ComponentOf<ArkaPlanResim> {
 public:
  void start() override;
};

}  // namespace velnor
