#pragma once
// The command line's work on stored replays: checking one headless, and turning one into a
// scenario.
#include <string>

namespace velnor_app {

// Plays the replay back headless: 0 when the game played out as recorded, 1 (and the first
// frame whose state differs) when not, 2 when the file cannot be used.
int verifyReplay(const std::string& path);
// Writes a scenario that plays the same game: 0, or 2 when the file cannot be used or the
// scenario not written.
int replayToScenario(const std::string& path, const std::string& out);
// Reads a replay for the window; false (with the reason on stderr) when it cannot be used.
bool checkReplayFile(const std::string& path);

}  // namespace velnor_app
