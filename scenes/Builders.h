#pragma once

namespace velnor {

// One builder per scene; each creates the scene objects, widgets and audio sources and
// wires the fields of the game components.
void buildMenu();
void buildOyun();
void buildSkorListesi();
void buildAyarlar();

// The play field's additions to the scenario language ("board", "platform") and to the
// state dump (board, piece, score ...).
void registerPlayFieldScenario();
// The score list's ("game-result") and its rows in the state dump.
void registerScoreListScenario();

}  // namespace velnor
