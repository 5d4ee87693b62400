#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/Scenario.h"
#include "engine/core/ProcessReset.h"

namespace eng {

struct HttpRequest;

struct RunResult {
  int exitCode = 0;
  nlohmann::json state;
  std::vector<nlohmann::json> trace;
};

// Runs scenarios without a display: fixed frame time, scripted input, the trace of what
// was played, vibrated, logged, loaded and requested, and a dump of the final state.
class HeadlessRunner {
 public:
  // When set, HTTP requests of the run are answered by this function instead of the network.
  std::function<void(HttpRequest&)> httpFake;
  // When set, called after each frame of the run with its index (tests look at the frame).
  std::function<void(int frame)> afterFrame;

  // Runs in this process. The engine and every module that registered a reset hook start
  // afresh first. Trace lines are also written to `tracePath` (flushed line by line) and
  // the state to `statePath`, when given.
  RunResult run(const Scenario& sc, const std::string& tracePath = "", const std::string& statePath = "");
};

// Parses and runs a scenario file; a bad line prints "FILE: line N: ..." and gives exit code 2.
int runScenarioFile(const std::string& path, const std::string& tracePath, const std::string& statePath);

// The state dump every run writes: scene, frame, prefs, texts, panels, then the game's own fields.
nlohmann::json dumpState();

}  // namespace eng
