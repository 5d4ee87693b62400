#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/ParmakKaydirmaYonu.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "play/Dizi2D.h"

namespace velnor {

// What a finished game hands on to whoever answers its end.
struct OyunSonu {
  int32_t Puan = 0;
  int32_t Seviye = 1;
  int32_t Cubuk = 0;          // rows cleared
  float GecenZaman = 0.0f;    // playing time, seconds
};

// The board: a ring of 15 columns, 18 rows high, round a vertical cylinder. Row 0 is the top;
// a box in row r stands at height 17 - r, a box in column c is turned -24 * c degrees about
// the axis. The piece never moves sideways: the ring turns under it, and OdakX says which
// absolute column lies under the piece's column 0. The board's object stands at the world
// origin, upright and unscaled, and only ever turns about the vertical axis.
class Map : public eng::ComponentOf<Map> {
 public:
  static eng::Ref<Map> AktifMap;
  static constexpr int kKolonSayisi = 15;
  static constexpr int kSatirSayisi = 18;
  static constexpr float kKolonAcisi = 24.0f;  // degrees from one column to the next

  Dizi2D Kutular{kKolonSayisi, kSatirSayisi};  // [absolute column, row] -> settled box
  eng::Ref<eng::GameObject> Zirve;      // the ornament on top, with its spinner
  int OdakX = 0;                        // never reduced: any integer, wrapped on use
  bool Kaydiriliyor = false;            // a turn is under way
  std::array<int, 4> YokEtmeCarpani{1, 3, 5, 10};

  // Who answers the end of the game. The board knows none of them: the game scene adds its
  // own (the replay store, the score list's result, the advert and the scene change) and
  // anyone else may add more. Each list runs in the order it was filled.
  // OyunBittiCevaplari: in OyunBitti, with the result, before the best score is kept.
  std::vector<std::function<void(const OyunSonu&)>> OyunBittiCevaplari;
  // Who keeps the best score, after the answers above; without one the board raises
  // Tercihler::EnIyiSkor itself at once.
  std::function<void(int32_t puan)> EnIyiSkorKaydet;
  // SkorGosterCevaplari: a second later, when the board leaves the game (SkorGoster).
  std::vector<std::function<void()>> SkorGosterCevaplari;

  // The active board's height and focus, or an empty board's (18 rows, focus 0) without one.
  static int AktifBoy();
  static int AktifOdakX();
  // Whether a clearing pass of the active board is under way (and so holds the game).
  static bool TemizlemeSuruyor();

  // Piece coordinates: column X + OdakX, wrapped.
  eng::GameObject* getKutu(int X, int Y) const;
  // Stores the box, lays the board out, and ends the game when the row is one of the top four.
  void setKutu(int X, int Y, eng::GameObject& Kutu);
  // Turns every box to its column and glides it to its row's height.
  void Sirala();

  // Turns the ring one column (inverted when the player asked for it).
  void Kaydir(ParmakKaydirmaYonu Yon);
  void HareketBitti();

  // One clearing pass after a lock; start it on this component.
  eng::Routine YokEtBekle(bool hizliIndir);
  void YokEt(bool hizliIndir);
  eng::Routine mapHareket();
  void SatiriYokEt(int y);
  void OyunBitti();
  void SkorGoster();

  void awake() override;
  bool onMessage(std::string_view name) override;

 private:
  friend struct BeklemeIndirici;
  bool oyunBittiYapildi_ = false;  // the end-of-game steps run once per game
  int temizlemeGecisleri_ = 0;     // clearing passes under way
};

}  // namespace velnor
