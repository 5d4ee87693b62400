#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace velnor {

// The coin counter: the coin count (and its shadow copy) and a button that starts the
// rewarded video for coins, whose picture says whether such a video is ready.
class ParaGosterge : public eng::ComponentOf<ParaGosterge> {
 public:
  int32_t para = 0;  // the count last written to the texts
  eng::Ref<eng::Text> paraText;
  eng::Ref<eng::Text> paraGolgeText;  // may be unset
  eng::Ref<eng::Button> videoIzleButon;
  eng::Ref<eng::Image> VideoIzleButonImage;
  eng::SpritePtr VideoIzleAktif;  // a video is ready
  eng::SpritePtr VideoIzlePasif;  // none is ready

  void start() override;
  void update() override;
};

}  // namespace velnor
