#pragma once
#include <string>

namespace velnor {

// Small helpers shared across the game.
class Tool {
 public:
  // Seconds as "MM:SS" (minutes not capped: 6000 -> "100:00").
  static std::string getZamanStr(float zaman);
  // False on desktop; a phone build (or the scenario "platform android") sets it.
  static bool isAndroid;
};

}  // namespace velnor
