#pragma once
#include <functional>

namespace eng {

// Modules with process-wide state (static caches, active instances) register one function
// that puts it back to start; in-process runs and tests call them all through
// resetProcessState(). The engine's own reset is registered first.
void registerProcessResetHook(std::function<void()> hook);
void resetProcessState();

}  // namespace eng
