#include "engine/core/ProcessReset.h"

#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

namespace {
std::vector<std::function<void()>>& resetHooks() {
  // The engine's own reset is the first step: the scene's objects go before the module state
  // they may still point into.
  static std::vector<std::function<void()>> h{[] { Engine::instance().resetForTests(); }};
  return h;
}
}  // namespace

void registerProcessResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void resetProcessState() {
  // By index: a step may register another (a module first used while resetting).
  auto& hooks = resetHooks();
  for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

}  // namespace eng
