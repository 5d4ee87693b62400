#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/Builders.h"

namespace velnor {

void registerScenes() {
  auto& e = eng::engine();
  e.registerScene("Menu", buildMenu);
  e.registerScene("Oyun", buildOyun);
  e.registerScene("SkorListesi", buildSkorListesi);
  e.registerScene("Ayarlar", buildAyarlar);
  registerScoreListScenario();
  registerPlayFieldScenario();
}

}  // namespace velnor
