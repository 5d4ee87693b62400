#pragma once
#include <string>

namespace eng::sdl {

// Opens a page in the system's browser (SDL's URL opener); false when it cannot.
bool openUrl(const std::string& url);

}  // namespace eng::sdl
