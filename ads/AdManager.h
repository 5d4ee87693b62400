#pragma once

namespace velnor {

// Rewarded adverts. Only the end-of-game hook exists so far; it shows nothing yet.
class AdManager {
 public:
  static void oyunSonuReklami() {}
};

}  // namespace velnor
