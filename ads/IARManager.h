#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

namespace velnor {

// Counts the showings of its screen that last longer than three seconds, opens the rating
// panel by itself on two of them (counter 10 and 20), lets a button open it at any time,
// and runs the store's review flow for the panel.
class IARManager : public eng::ComponentOf<IARManager> {
 public:
  eng::Ref<eng::Button> oylaButon;
  eng::Ref<eng::GameObject> oylaPanel;
  float gecenZaman = 0.0f;
  bool calistirildi = false;

  void start() override;
  void update() override;

  // The review request and, when the store allows, its launch. The caller hosts it.
  eng::Routine RequestReviews();
};

}  // namespace velnor
