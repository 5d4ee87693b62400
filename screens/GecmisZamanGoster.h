#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/WorldText.h"

namespace velnor {

// The running game time on the world-space text of its own object.
class GecmisZamanGoster : public eng::ComponentOf<GecmisZamanGoster> {
 public:
  eng::Ref<eng::WorldText> GecenZamanText;

  void start() override;
  void update() override;
};

}  // namespace velnor
