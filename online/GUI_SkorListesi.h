#pragma once
#include <cstdint>

namespace velnor {

// The score list screen. Its static fields carry a finished game from the game scene to
// the score list scene for the rest of the process.
class GUI_SkorListesi {
 public:
  static bool OyunSonucu;  // open in game-result mode
  static int32_t Puan;
  static int32_t Seviye;
  static int32_t Sure;     // whole seconds of playing time
};

}  // namespace velnor
