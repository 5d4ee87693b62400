#include "app/SecondGame.h"

#include <SDL.h>

namespace velnor_app {

void showSecondGameMessage(const std::string& dataDir) {
  // Both languages: this game has not read the player's choice, and must not.
  const std::string text =
      "Velnor is already running on this device (data folder " + dataDir +
      ").\nVelnor bu cihazda zaten açık.";
  // Needs no SDL_Init; fails harmlessly where no window can be shown.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Velnor", text.c_str(), nullptr);
}

}  // namespace velnor_app
