#pragma once
// The game's scenes run as scenario text through the headless runner, and the traces of
// runs read by cue text, so the checks hold whether the generated sounds are there or the
// scenes' stand-in clip names are used.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/headless/Scenario.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "scenes/Scenes.h"
#include "tests/support/TraceRecorder.h"

namespace gametest {

// The cue text a clip name stands for ("" when none).
inline std::string cueText(const std::string& clip) {
  static const char* const texts[] = {"olmadi", "kaydir",    "donder", "hizli", "kon",     "yoket", "seviye",
                                      "menuac", "menukapat", "tik",    "can",   "temizle", "bitti"};
  for (const char* t : texts)
    if (clip.find(t) != std::string::npos) return t;
  return "";
}

// A trace read in the game's words: cue texts and vibration lengths on top of the engine's.
struct Events : testsupport::TraceEvents {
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
};

inline Events eventsOf(const eng::RunResult& r) { return Events{{r.trace}}; }

using HttpFake = std::function<void(eng::HttpRequest&)>;

// Runs scenario text in this process, its requests answered by `httpFake` when given; fails
// the test when the text does not parse.
inline eng::RunResult runScenario(const std::string& text, HttpFake httpFake = {}) {
  velnor::registerScenes();
  eng::Scenario sc;
  std::string err;
  EXPECT_TRUE(eng::parseScenario(text, sc, err)) << err << "\n" << text;
  eng::setLogEcho(false);
  eng::HeadlessRunner runner;
  runner.httpFake = std::move(httpFake);
  return runner.run(sc);
}

// A stand-in server that answers every request with `body` and status 200; with no body,
// every request fails as if nothing listened.
inline HttpFake answerEvery(std::string body) {
  return [body = std::move(body)](eng::HttpRequest& r) {
    if (body.empty()) {
      r.error = "Couldn't connect to server";
    } else {
      r.status = 200;
      r.body = body;
    }
  };
}

// A screen's run against the stand-in server, with its trace read up front.
struct ScreenRun {
  eng::RunResult res;
  std::vector<std::string> logs, cues, scenes, urls;  // cues by the clip names played
  bool quit = false;
};

inline ScreenRun runScreen(const std::string& script, const std::string& httpBody = "") {
  ScreenRun out;
  out.res = runScenario(script, answerEvery(httpBody));
  const Events ev = eventsOf(out.res);
  out.logs = ev.logs();
  out.cues = ev.clips();
  out.scenes = ev.scenes();
  out.urls = ev.urls();
  out.quit = ev.quit();
  return out;
}

}  // namespace gametest
