#pragma once
// The game scene, driven two ways: in this process frame by frame (PlayTest: poke the
// components between frames), or as scenario text through the headless runner (runScenario:
// what a scenario file would do). Traces are read by cue text, so the checks hold whether
// the generated sounds are there or the scene's stand-in clip names are used.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/Tool.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/headless/Scenario.h"
#include "play/GelecekNesne.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "scenes/Scenes.h"
#include "test_fx_fixture.h"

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

// The cue text a clip name stands for ("" when none).
inline std::string cueText(const std::string& clip) {
  static const char* const texts[] = {"olmadi", "kaydir",    "donder", "hizli", "kon",     "yoket", "seviye",
                                      "menuac", "menukapat", "tik",    "can",   "temizle", "bitti"};
  for (const char* t : texts)
    if (clip.find(t) != std::string::npos) return t;
  return "";
}

// What a run did, in the words the tests use.
struct Events {
  std::vector<nlohmann::json> all;

  std::vector<nlohmann::json> of(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& e : all)
      if (e.value("kind", "") == kind) out.push_back(e);
    return out;
  }
  // Cue texts in order, optionally only one of them.
  std::vector<std::string> cues(const std::string& only = "") const {
    std::vector<std::string> out;
    for (auto& e : of("cue")) {
      std::string t = cueText(e.value("name", ""));
      if (only.empty() || t == only) out.push_back(t);
    }
    return out;
  }
  std::vector<double> pitches(const std::string& cue) const {
    std::vector<double> out;
    for (auto& e : of("cue"))
      if (cueText(e.value("name", "")) == cue) out.push_back(e["pitch"].get<double>());
    return out;
  }
  std::vector<int> cueFrames(const std::string& cue) const {
    std::vector<int> out;
    for (auto& e : of("cue"))
      if (cueText(e.value("name", "")) == cue) out.push_back(e["frame"].get<int>());
    return out;
  }
  // Vibration lengths (the platform's default buzz reads -1).
  std::vector<int> vibrations() const {
    std::vector<int> out;
    for (auto& e : of("vibrate")) out.push_back(e["ms"].is_number() ? e["ms"].get<int>() : -1);
    return out;
  }
  int firstVibrationFrame(int ms) const {
    for (auto& e : of("vibrate"))
      if (e["ms"].is_number() && e["ms"].get<int>() == ms) return e["frame"].get<int>();
    return -1;
  }
  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (auto& e : of("log")) out.push_back(e["text"]);
    return out;
  }
  std::vector<std::string> scenes() const {
    std::vector<std::string> out;
    for (auto& e : of("scene")) out.push_back(e["name"]);
    return out;
  }
  int sceneFrame(const std::string& name) const {
    for (auto& e : of("scene"))
      if (e["name"] == name) return e["frame"].get<int>();
    return -1;
  }
  std::vector<std::string> music() const {
    std::vector<std::string> out;
    for (auto& e : of("music")) out.push_back(e["action"]);
    return out;
  }
};

// Runs scenario text in this process; fails the test when it does not parse.
inline eng::RunResult runScenario(const std::string& text) {
  velnor::registerScenes();
  eng::Scenario sc;
  std::string err;
  EXPECT_TRUE(eng::parseScenario(text, sc, err)) << err << "\n" << text;
  eng::setLogEcho(false);
  return eng::HeadlessRunner().run(sc);
}

inline Events eventsOf(const eng::RunResult& r) { return Events{r.trace}; }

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
  Events events() const { return Events{rec.events}; }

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
