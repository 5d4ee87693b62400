#pragma once

namespace velnor {

// Registers the builders of the game's scenes ("Menu", "Oyun", "SkorListesi", "Ayarlar")
// and the game's additions to the scenario language and the state dump.
void registerScenes();

}  // namespace velnor
