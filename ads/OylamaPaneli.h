#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace velnor {

class IARManager;

// The rating panel, laid out in English: a message, a rate button that starts the review
// and closes the panel a second later, and a close button.
class OylamaPaneli : public eng::ComponentOf<OylamaPaneli> {
 public:
  eng::Ref<eng::Button> RateButon, CloseButon;
  eng::Ref<eng::Text> MesajText, OylaText, KapatText;
  eng::Ref<IARManager> iar;

  void start() override;
  eng::Routine Rate();
};

}  // namespace velnor
