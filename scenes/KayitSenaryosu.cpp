// The replays' additions to the headless scenario language and to the state dump.
//
//   replay FILE    plays the stored game FILE back in the game scene (give "scene Oyun"),
//                  holds every frame against the recording and quits once it is known
//                  whether the game played out as recorded. The state's "replay" field has
//                  the verdict: {"same", "firstDifference", "why"}.
#include "engine/core/ScenarioHooks.h"
#include "replay/OyunKaydi.h"
#include "scenes/Builders.h"

namespace velnor {

void registerReplayScenario() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  eng::ScenarioDirective replay;
  replay.when = eng::ScenarioDirective::When::BeforeStart;
  replay.check = [](const std::vector<std::string>& a) -> std::string {
    return a.size() == 1 ? "" : "replay needs the file of a stored game";
  };
  replay.apply = [](const std::vector<std::string>& a) { OyunKaydi::DosyaIzle(a[0], "", true); };
  eng::registerScenarioDirective("replay", replay);
  eng::registerStateWriter(OyunKaydi::DurumYaz);
}

}  // namespace velnor
