#pragma once

#include <string>

namespace eng {

// The per-user writable directory of the app: $XDG_DATA_HOME/appName when XDG_DATA_HOME is an
// absolute path, else ~/.local/share/appName. Created (with parents) if missing; a failure to
// create it shows up later when the store opens. The app may pass its own directory instead.
std::string dataDirectory(const std::string& appName);

}  // namespace eng
