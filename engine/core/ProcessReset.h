#pragma once
#include <functional>

namespace eng {

// Modules with process-wide state (static caches, active instances) register one function
// that puts it back to start; in-process runs and tests call them all through
// resetProcessState(), which first puts the engine itself back to start.
void registerProcessResetHook(std::function<void()> hook);
void resetProcessState();

}  // namespace eng
