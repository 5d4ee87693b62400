#pragma once

namespace velnor {

// Radius of the board's ring: the "box" mesh is one block of a ring of the board's columns
// round a cylinder this wide (registered with the scenes).
constexpr float kHalkaYaricapi = 2.4f;

// One builder per scene; each creates the scene objects, widgets and audio sources and
// wires the fields of the game components.
void buildMenu();
void buildOyun();
void buildSkorListesi();
void buildAyarlar();
void buildIstatistik();

// The play field's additions to the scenario language ("board", "platform") and to the
// state dump (board, piece, score ...).
void registerPlayFieldScenario();
// The score list's ("game-result") and its rows in the state dump.
void registerScoreListScenario();
// The adverts' part of the state dump ("elmasReklamHazir").
void registerAdState();
// The replays' ("replay FILE") and their verdict in the state dump.
void registerReplayScenario();
// The statistics chart's bars in the state dump ("istatistikGrafik").
void registerStatisticsState();

}  // namespace velnor
