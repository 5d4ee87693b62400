/*
 * Reads an asset whole into a string through SDL, in binary mode; an empty file gives an empty
 * string, not nullopt.
 */
#include "engine/backend/sdl/SdlAssets.h"

#include <SDL.h>

namespace eng::sdl {

std::optional<std::string> readAssetWithRWops(const std::string& path, std::string* error) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  std::string bytes;
  char chunk[16384];
  // 20000 bytes arrive as 16384, then 3616; 0 ends the loop.
  for (size_t n; (n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;) bytes.append(chunk, n);
  SDL_RWclose(rw);
  return bytes;
}

}  // namespace eng::sdl
