/*
 * Ties the scene names that the screens load to their builders and makes "Menu" the first scene.
 * It also defines the "box" mesh from the map's column count and adds the scenario and state dump
 * hooks.
 */
#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "play/Map.h"
#include "scenes/Builders.h"

namespace velnor {

void registerScenes() {
  auto& e = eng::engine();
  eng::defineRingSegmentMesh("box", {Map::kKolonSayisi, kHalkaYaricapi, 1.0f});
  e.registerScene("Menu", buildMenu);
  e.startScene = "Menu";
  e.registerScene("Oyun", buildOyun);
  e.registerScene("SkorListesi", buildSkorListesi);
  e.registerScene("Ayarlar", buildAyarlar);
  e.registerScene("Istatistik", buildIstatistik);
  registerScoreListScenario();
  registerPlayFieldScenario();
  registerAdState();
  registerReplayScenario();
  registerStatisticsState();
}

}  // namespace velnor
