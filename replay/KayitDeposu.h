#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Replay.h"

namespace velnor {

// The stored replays in the data folder's "replays" folder: the last 20 games
// ("game-NNNNNN.vrpl", numbered as they come) and the player's best ("best.vrpl"). Files are
// written whole or not at all; one that does not read back is skipped with a log line.
//
// A new best score and its replay go together: the replay is written first as
// "best.vrpl.pending", then the score (the preferences' write decides), then the replay is
// renamed into place. A pending replay found later is finished when the stored best is its
// score and dropped when it is not, so that after a kill or a refused write the best score
// has its replay, or the old best keeps its old one.
class KayitDeposu {
 public:
  static constexpr int SonOyunSayisi = 20;

  static std::string Klasor();
  static std::string EnIyiYolu();
  // The last games, oldest first.
  static std::vector<std::string> SonOyunlar();

  // Stores a finished game as the newest of the last games, and as the best when it scores
  // more than the stored best; raises the best score (Tercihler::EnIyiSkor) with it.
  static void Kaydet(const eng::Replay& kayit);
  // The end of a game that has no recording: only the best score.
  static void EnIyiSkorKaydet(int32_t puan);
  // Reads a replay; nullopt, with a log line saying why, for one that cannot be used.
  static std::optional<eng::Replay> Oku(const std::string& yol);
  // The best game's replay when it is the player's best score (a best kept before a reset
  // of the preferences still counts).
  static std::optional<eng::Replay> EnIyi();

  static int Puan(const eng::Replay& kayit);

  // Called with the name of each step of storing a game's end once it is on disk ("son-oyun",
  // "bekleyen", "skor"): a test ends the program there to see what a kill leaves.
  static void (*AdimBitti)(const char* adim);
};

}  // namespace velnor
