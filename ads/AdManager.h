#pragma once

namespace velnor {

// Rewarded adverts. Not built yet: the end-of-game advert and the rewarded video do
// nothing so far.
class AdManager {
 public:
  static void oyunSonuReklami() {}
  static void videoIzleParaKazan() {}
};

}  // namespace velnor
