#include "engine/core/ProcessReset.h"

#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

namespace {
std::vector<std::function<void()>>& resetHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
}  // namespace

void registerProcessResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void resetProcessState() {
  Engine::instance().resetForTests();
  for (auto& h : resetHooks()) h();
}

}  // namespace eng
