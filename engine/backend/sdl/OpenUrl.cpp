/*
 * Hands the address to SDL and turns its status into a bool.
 */
#include "engine/backend/sdl/OpenUrl.h"

#include <SDL.h>

namespace eng::sdl {

bool openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace eng::sdl
