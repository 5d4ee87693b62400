#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Replay.h"

namespace velnor {

// The stored replays in the data folder's "replays" folder: the last 20 games
// ("game-NNNNNN.vrpl", numbered as they come) and the player's best ("best.vrpl"). Files are
// written whole or not at all; one that does not read back is skipped with a log line.
class KayitDeposu {
 public:
  static constexpr int SonOyunSayisi = 20;

  static std::string Klasor();
  static std::string EnIyiYolu();
  // The last games, oldest first.
  static std::vector<std::string> SonOyunlar();

  // Stores a finished game as the newest of the last games, and as the best when it scores
  // more than the stored best.
  static void Kaydet(const eng::Replay& kayit);
  // Reads a replay; nullopt, with a log line saying why, for one that cannot be used.
  static std::optional<eng::Replay> Oku(const std::string& yol);
  // The best game's replay when it is the player's best score (a best kept before a reset
  // of the preferences still counts).
  static std::optional<eng::Replay> EnIyi();

  static int Puan(const eng::Replay& kayit);
};

}  // namespace velnor
