#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velnor {

// The summary of the game just played: score, lines, level, playing time, the coins it
// earned and whether it beat the stored best. The score list shows it in game-result mode;
// when the result could not be sent, the main menu shows it once, with a line that says so.
class OyunOzeti : public eng::ComponentOf<OyunOzeti> {
 public:
  struct Sonuc {
    int32_t puan = 0;
    int32_t cubuk = 0;
    int32_t seviye = 1;
    int32_t sure = 0;  // whole seconds
    int64_t para = 0;  // coins earned in the game
    bool yeniRekor = false;
  };

  // The last normal game, for the rest of the process (a watched replay writes none).
  static std::optional<Sonuc> Son;
  // Raised when the score list could not send the result: the menu then shows the summary.
  static bool MenudeGoster;

  // Set by the scene.
  eng::Ref<eng::Text> OzetPuan, OzetCubuk, OzetSeviye, OzetSure, OzetPara;
  eng::Ref<eng::GameObject> YeniRekor;
  eng::Ref<eng::GameObject> SunucuYok;  // the line saying the result was not sent
  // The captions of the Turkish layout with their English texts, written over it when the
  // chosen language is English.
  std::vector<std::pair<eng::Ref<eng::Text>, std::string>> Ingilizce;

  // Fills the texts from `sonuc` and shows the panel; `sunucuYok` shows the line.
  void Goster(const Sonuc& sonuc, bool sunucuYok);
  void Gizle();

  void awake() override;
};

}  // namespace velnor
