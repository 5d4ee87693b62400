// Scenario files come from people and tools: any text either parses or names a bad line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/backend/headless/Scenario.h"
#include "scenes/Scenes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velnor::registerScenes();  // the game's own directives (board, platform, game-result)
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Scenario sc;
  std::string error;
  const bool ok = eng::parseScenario(std::string(reinterpret_cast<const char*>(data), size), sc, error);
  if (!ok && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
