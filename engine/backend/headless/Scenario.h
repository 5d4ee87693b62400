#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ScenarioHooks.h"
#include "engine/input/Input.h"

namespace eng {

// A scripted run: one directive a line, '#' starts a comment. See the README for the language.
struct ScenarioEvent {
  int frame = 0;
  int line = 0;
  std::string kind;               // key-down, key-up, pointer-down, pointer-move, pointer-up, click, type, app-pause, app-resume, ad, review, dt, screen
  Key key = Key::Up;              // for key events
  float x = 0, y = 0;             // for pointer events; dt: seconds; screen: width, height
  std::string name, text;         // for click / type
  std::vector<std::string> args;  // for ad / review: the answer's words
};

struct ScenarioPref {
  std::string key;
  bool isInt = false;
  int intValue = 0;
  std::string text;
};

struct ScenarioExtension {
  std::string keyword;
  std::vector<std::string> args;
  int line = 0;
};

struct Scenario {
  std::optional<uint32_t> seed;
  uint64_t seedDrawn = 0;  // raw numbers already taken from the seeded generator
  float dt = 1.0f / 60.0f;
  int screenWidth = 1080, screenHeight = 1920;
  std::string scene;  // "" opens the engine's start scene
  std::string language = "English";
  std::string deviceId, server, dataDir;
  std::vector<ScenarioPref> prefs;
  std::vector<std::pair<int, std::vector<int>>> randoms;
  std::vector<ScenarioEvent> events;
  std::vector<ScenarioExtension> extensions;
  // Standing answers of the advert and review fakes, in order: ("ad" | "review", words).
  std::vector<std::pair<std::string, std::vector<std::string>>> serviceAnswers;
  bool waitHttp = false;  // each frame after the first waits for the answers under way
  int frames = 0;
};

// Parses a scenario; on a bad line returns false with "line N: what is wrong" in `error`.
bool parseScenario(const std::string& text, Scenario& out, std::string& error);

// Splits a line into words; "double quoted" words may hold spaces.
std::vector<std::string> scenarioWords(const std::string& line);

}  // namespace eng
