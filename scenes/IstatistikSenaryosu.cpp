// The statistics screen's part of the headless state dump: the scores its chart draws,
// oldest first ("istatistikGrafik"). Its figures are texts, in the dump's "texts" already.
#include <nlohmann/json.hpp>

#include "engine/core/ScenarioHooks.h"
#include "scenes/Builders.h"
#include "screens/IstatistikGrafik.h"

namespace velnor {

void registerStatisticsState() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  eng::registerStateWriter([](nlohmann::json& st) {
    if (IstatistikGrafik* g = eng::findFirst<IstatistikGrafik>()) st["istatistikGrafik"] = g->Puanlar();
  });
}

}  // namespace velnor
