#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "online/models/Skor.h"

namespace velnor {

class OyunOzeti;

// The score list screen. Opens either in game-result mode (reports the finished game and
// shows the rows the server sends back) or in best-scores mode.
//
// Its static fields carry a finished game from the game scene to the score list scene for
// the rest of the process.
class GUI_SkorListesi : public eng::ComponentOf<GUI_SkorListesi> {
 public:
  static constexpr int SatirSayisi = 16;
  // Vertical step between two rows, in reference pixels.
  static constexpr float SatirAraligi = 70.0f;

  static bool OyunSonucu;  // open in game-result mode
  static int32_t Puan;
  static int32_t Seviye;
  static int32_t Sure;     // whole seconds of playing time

  // Set by the scene. The row template is also row 1; its children by index: 0 rank text,
  // 1 name text, 2 score text, 3 flag image, 4 the mark of the player's own row.
  eng::Ref<eng::GameObject> Sira1Panel;
  eng::Ref<eng::GameObject> Yildiz;
  eng::Ref<eng::GameObject> AnaMenuButon;
  // Shown when the player's best game has a replay to watch.
  eng::Ref<eng::GameObject> IzleButon;
  std::array<eng::Ref<eng::GameObject>, SatirSayisi> paneller{};
  // How the screen changes scene: the scene sets the screens' own way (through the transition
  // overlay); unset, the scene loads at once.
  std::function<void(const std::string&)> EkranYukle;
  // The summary of the game just played, shown in game-result mode.
  eng::Ref<velnor::OyunOzeti> Ozet;

  // Answers of the score server client.
  void BirincileriGoster(const std::optional<std::vector<Skor>>& enIyiler);
  void OyunSonucuGoster(const std::vector<Skor>& enIyiler);
  void SunucudanCevapAlinamadi();
  void AnaMenu_Click();
  void Izle_Click();

  void start() override;
  void update() override;

 private:
  void Git(const std::string& sahne);
  void SatirDoldur(int i, const Skor& skor);
  bool sonucModu_ = false;
  // Fills a row per score (the first 16), then shows the star.
  void SatirlariGoster(const std::vector<Skor>& skorlar);
};

}  // namespace velnor
