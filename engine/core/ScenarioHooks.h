#pragma once
// What the game adds to the headless scenario language and to its state dump. The registries
// live here, below every layer, so that the game can fill them without knowing the backend
// that reads them.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

// Directives the game adds to the language (for example a starting board).
struct ScenarioDirective {
  enum class When { BeforeStart, AfterFirstSetUp };
  When when = When::BeforeStart;
  // Checks the arguments; returns an error text, or "" when they are fine.
  std::function<std::string(const std::vector<std::string>&)> check;
  std::function<void(const std::vector<std::string>&)> apply;
};
void registerScenarioDirective(const std::string& keyword, ScenarioDirective d);
const ScenarioDirective* findScenarioDirective(const std::string& keyword);
// Adds fields to the final state dump.
void registerStateWriter(std::function<void(nlohmann::json&)> writer);
const std::vector<std::function<void(nlohmann::json&)>>& stateWriters();

}  // namespace eng
