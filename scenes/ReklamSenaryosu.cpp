// The adverts' part of the state dump: whether the coins video is ready to show.
#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "engine/core/ScenarioHooks.h"
#include "scenes/Builders.h"

namespace velnor {

void registerAdState() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  eng::registerStateWriter([](nlohmann::json& st) { st["elmasReklamHazir"] = AdManager::elmasReklamHazir(); });
}

}  // namespace velnor
