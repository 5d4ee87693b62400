#pragma once

namespace velnor {

// Rewarded adverts. Not built yet: the end-of-game advert and the rewarded video do
// nothing so far, and no coins video is ever ready.
class AdManager {
 public:
  static void oyunSonuReklami() {}
  static void videoIzleParaKazan() {}
  // True while the coins video is loaded (the coin counter's button shows it).
  static bool elmasReklamHazir() { return false; }
};

}  // namespace velnor
