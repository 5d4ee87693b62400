#pragma once
// The game scene, driven two ways: in this process frame by frame (PlayTest: poke the
// components between frames), or as scenario text through the headless runner
// (gametest::runScenario: what a scenario file would do), with the random draws that pick
// its pieces.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Tool.h"
#include "engine/backend/headless/Scenario.h"
#include "play/GelecekNesne.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "scenes/Scenes.h"
#include "test_fx_fixture.h"
#include "test_scenario_support.h"

namespace playtest {

// Draw values of the weighted kind draw.
inline int kindCode(const std::string& k) {
  static const std::map<std::string, int> codes = {{"Cubuk", 0}, {"Kare", 1},  {"Z", 3},      {"Z_Ters", 8},
                                                   {"T", 13},    {"L", 18},    {"L_Ters", 23}};
  return codes.at(k);
}

// The kind draws of a game: 25 for the opening boxes (kinds that never fall), then the
// falling pieces in order (the first, the one the preview announces, ...).
inline std::vector<int> kindDraws(const std::vector<std::string>& pieces) {
  std::vector<int> v(25, 0);
  for (auto& p : pieces) v.push_back(kindCode(p));
  return v;
}

inline std::string randomLine(const std::vector<std::string>& pieces) {
  std::string s = "random 28";
  for (int v : kindDraws(pieces)) {
    s += ' ';
    s += std::to_string(v);
  }
  return s + "\n";
}

// The game scene in this process, on the Android platform flag so vibrations keep their
// lengths. Board rows are given as in a scenario and set after the first set-up.
class PlayTest : public fxtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    velnor::registerScenes();
  }

  // Loads "Oyun" with the given falling pieces drawn and the board rows set (row -> text),
  // and runs the first frame.
  void start(const std::vector<std::string>& pieces, const std::map<int, std::string>& board = {}) {
    velnor::Tool::isAndroid = true;
    eng::random().script(28, kindDraws(pieces));
    auto rows = board;
    eng::engine().onFirstFrameSetUp = [rows] {
      const eng::ScenarioDirective* d = eng::findScenarioDirective("board");
      for (auto& [r, text] : rows) d->apply({std::to_string(r), text});
    };
    eng::loadScene("Oyun");
    frames(1);
  }

  velnor::Oyun& oyun() { return *velnor::Oyun::AktifOyun.get(); }
  velnor::Map& map() { return *velnor::Map::AktifMap.get(); }
  velnor::Nesne* piece() {
    velnor::Nesne* n = velnor::Nesne::AktifNesne.get();
    return n && !n->gameObject().destroyed() ? n : nullptr;
  }
  nlohmann::json state() { return eng::dumpState(); }
  std::string row(int r) { return state()["board"][r]; }
  gametest::Events events() const { return gametest::Events{{rec.events}}; }

  // Frames until the condition holds (at most `limit`); returns how many ran.
  template <class F>
  int until(F cond, int limit = 2000) {
    int n = 0;
    while (!cond() && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }
  // Frames until the current piece has locked and the next one has set itself up.
  int untilLocked(int limit = 2000) {
    eng::Ref<velnor::Nesne> was(piece());
    return until([&] { return (!was || was->gameObject().destroyed()) && (!piece() || piece()->started()); }, limit);
  }
};

}  // namespace playtest
