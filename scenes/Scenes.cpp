#include "scenes/Scenes.h"

#include "engine/core/Engine.h"

namespace velnor {

void registerScenes() {
  auto& e = eng::engine();
  for (const char* name : {"Menu", "Oyun", "SkorListesi", "Ayarlar"})
    if (!e.hasScene(name)) e.registerScene(name, [] {});
}

}  // namespace velnor
