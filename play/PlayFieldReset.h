#pragma once

namespace velnor {

// Registers, once per process, the reset of the play field's static state (active
// instances, the hold flag) with the engine's process reset.
void ensurePlayFieldResetHook();

}  // namespace velnor
