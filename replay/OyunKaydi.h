#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/input/Replay.h"
#include "engine/input/ReplayPlayer.h"

namespace velnor {

// Every normal game of the game scene is recorded and, at its end, stored (KayitDeposu). A
// stored game plays back in the game scene: the player's input then steers only the
// playback (hold, 1x, 2x, 4x, leave), and the game runs on a copy of the preferences it
// started with, so that watching pays no coins, keeps no best score, counts no run and sends
// nothing to the score server.
class OyunKaydi {
 public:
  // The game scene's builder asks at its start: true when this scene plays a replay back.
  static bool SahneKuruldu();
  static bool Izleniyor();
  // Arms a replay for the next load of the game scene. Leaving goes to `donus` ("" quits).
  // With `dogrula` the run also quits once it is known whether the game played out as
  // recorded.
  static void Izle(eng::Replay kayit, std::string donus, bool dogrula);
  static bool DosyaIzle(const std::string& yol, std::string donus, bool dogrula);
  // The player's best game, from the score list.
  static bool EnIyiyiIzle(std::string donus);
  // The end of a game (an answer to Map::OyunBitti): stored with the recording, or held against it.
  static void OyunBitti(int32_t puan, int32_t seviye, int32_t cubuk, float sure);
  // The board's best score step (Map::EnIyiSkorKaydet): a game played keeps it with its
  // replay once the recording ends (KayitDeposu::Kaydet), a game watched keeps none.
  static void EnIyiSkor(int32_t puan);
  // A rewarded video paid coins: noted with the game, paid again when it plays back.
  static void OdulNotEt(int32_t para);
  // Something else from outside the input that changed the game under way ("WORD ..."):
  // noted with it, and handed to the reader of WORD when it plays back.
  static void NotEt(const std::string& not_);
  static void NotOkuyucu(const std::string& kelime, std::function<void(std::string_view)> okuyucu);
  // Leaves the replay being watched for the scene it was started from.
  static void Birak();
  // How Birak changes scene: the game scene sets the screens' own way (through the transition
  // overlay); unset, the scene loads at once.
  static void SahneYukleyici(std::function<void(const std::string&)> yukle);
  static eng::ReplayPlayer& Oynatici();
  // The state that decides the game, after a frame, in 32 bits.
  static uint32_t Ozet();
  // The "replay" field of the headless state dump.
  static void DurumYaz(nlohmann::json& st);
};

}  // namespace velnor
