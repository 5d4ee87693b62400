/*
 * Keeps two process-wide registries, directives by keyword and state writers in order of
 * registration. Each is a function-local static built on first use, so other source files can
 * register from their own static initialisers.
 */
#include "engine/core/ScenarioHooks.h"

#include <map>
#include <utility>

namespace eng {

namespace {
std::map<std::string, ScenarioDirective>& directives() {
  static std::map<std::string, ScenarioDirective> d;
  return d;
}
std::vector<std::function<void(nlohmann::json&)>>& writers() {
  static std::vector<std::function<void(nlohmann::json&)>> w;
  return w;
}
}  // namespace

// Registering a keyword again replaces its directive in place, and pointers handed out earlier
// then see the new one.
void registerScenarioDirective(const std::string& keyword, ScenarioDirective d) { directives()[keyword] = std::move(d); }
const ScenarioDirective* findScenarioDirective(const std::string& keyword) {
  auto it = directives().find(keyword);
  return it == directives().end() ? nullptr : &it->second;
}
void registerStateWriter(std::function<void(nlohmann::json&)> w) { writers().push_back(std::move(w)); }
const std::vector<std::function<void(nlohmann::json&)>>& stateWriters() { return writers(); }

}  // namespace eng
