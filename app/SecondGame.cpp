#include "app/SecondGame.h"

#include <SDL.h>

namespace velnor_app {

void showSecondGameMessage(const std::string& dataDir, const std::string& unusable) {
  // Both languages: this game has not read the player's choice, and must not.
  const std::string text =
      unusable.empty()
          ? "Velnor is already running on this device (data folder " + dataDir +
                ").\nVelnor bu cihazda zaten açık."
          : "Velnor cannot use its data folder " + dataDir + " (" + unusable +
                ") and closes without saving anything.\nVelnor veri klasörünü kullanamıyor ve "
                "hiçbir şey kaydetmeden kapanıyor.";
  // Needs no SDL_Init; fails harmlessly where no window can be shown.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Velnor", text.c_str(), nullptr);
}

}  // namespace velnor_app
