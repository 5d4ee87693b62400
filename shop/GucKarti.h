#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shop/ParaliGuc.h"

namespace velnor {

// The card of a power-up in the shop: its name and one line on what it does in the game's
// language (authored in English, Turkish written over at set-up), and whether the player
// can pay for it. A card the coins do not reach is greyed, its price dimmed, and its line
// says that a press offers the coins video instead (the purchase does that).
class GucKarti : public eng::ComponentOf<GucKarti> {
 public:
  struct Metin {
    std::string en, tr;
  };

  eng::Ref<ParaliGuc> Guc;
  eng::Ref<eng::Image> Yuz;  // the card's face
  eng::Ref<eng::Text> AdYazi, AciklamaYazi, FiyatYazi;
  Metin Ad, Aciklama;
  Metin Yetersiz{"Watch a video for coins", "Video izle, altın kazan"};
  glm::vec4 YuzRengi{0.20f, 0.26f, 0.52f, 1.0f}, YetersizYuzRengi{0.22f, 0.22f, 0.27f, 1.0f};
  glm::vec4 FiyatRengi{1.0f, 0.82f, 0.30f, 1.0f}, YetersizFiyatRengi{0.80f, 0.45f, 0.42f, 1.0f};

  // Whether the coins held pay for it (as of the last frame).
  bool Alinabilir() const { return alinabilir_ == 1; }

  void start() override;
  void update() override;

 private:
  void Goster(bool alinabilir);
  bool turkce_ = false;
  int alinabilir_ = -1;  // unknown until the first look
};

}  // namespace velnor
