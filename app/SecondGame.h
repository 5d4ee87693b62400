#pragma once
// Tells the player that a game already runs on this data folder, or that it can't be locked.

#include <string>

namespace velnor_app {

// The log line is already written; this shows the message in a window when a display is
// there (and quietly does nothing without one). `unusable` is why the folder can't be locked
// at all; empty when another game holds it.
void showSecondGameMessage(const std::string& dataDir, const std::string& unusable = "");

}  // namespace velnor_app
