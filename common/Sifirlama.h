#pragma once
#include <functional>
#include <utility>

#include "engine/core/ProcessReset.h"

namespace velnor {

// Adds a step to the engine's process reset. Meant to initialise a namespace-scope constant
// in the file that defines the state it resets: the linker keeps that file whenever the
// state is used, static library or not, so the step is registered wherever it matters.
inline bool sifirlamaKaydet(std::function<void()> adim) {
  eng::registerProcessResetHook(std::move(adim));
  return true;
}

}  // namespace velnor
