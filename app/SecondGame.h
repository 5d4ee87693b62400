#pragma once
// Tells the player that a game already runs on this data folder.

#include <string>

namespace velnor_app {

// The log line is already written; this shows the message in a window when a display is
// there (and quietly does nothing without one).
void showSecondGameMessage(const std::string& dataDir);

}  // namespace velnor_app
