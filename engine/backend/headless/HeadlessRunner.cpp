#include "engine/backend/headless/HeadlessRunner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Vibration.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace eng {

namespace {
std::vector<std::function<void()>>& resetHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}

class RunTrace : public TraceSink {
 public:
  explicit RunTrace(const std::string& path) {
    if (!path.empty()) file_ = std::fopen(path.c_str(), "w");
  }
  ~RunTrace() override {
    if (file_) std::fclose(file_);
  }
  bool ok(const std::string& path) const { return path.empty() || file_; }
  void record(const nlohmann::json& e) override {
    events.push_back(e);
    if (file_) {
      std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      std::fputs(line.c_str(), file_);
      std::fputc('\n', file_);
      std::fflush(file_);
    }
  }
  std::vector<nlohmann::json> events;

 private:
  FILE* file_ = nullptr;
};

Key keyByName(const std::string& k) {
  if (k == "Up") return Key::Up;
  if (k == "Down") return Key::Down;
  if (k == "Left") return Key::Left;
  if (k == "Right") return Key::Right;
  if (k == "Space") return Key::Space;
  return Key::Escape;
}

void collectTexts(GameObject& g, nlohmann::json& out) {
  if (!g.activeSelf() || g.destroyed()) return;
  if (auto* t = g.getComponent<Text>())
    if (t->enabled) out[g.path()] = t->text;
  if (auto* t = g.getComponent<WorldText>())
    if (t->enabled) out[g.path()] = t->text;
  for (int i = 0; i < g.childCount(); ++i) collectTexts(g.child(i), out);
}

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velnor-run-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return buf.data();
}

void applyEvent(const ScenarioEvent& ev) {
  auto& e = engine();
  auto& in = e.input();
  if (ev.kind == "key-down" || ev.kind == "key-up") {
    in.queueKey(keyByName(ev.key), ev.kind == "key-down");
  } else if (ev.kind == "pointer-down") {
    in.queuePointer(0, {ev.x, ev.y});
  } else if (ev.kind == "pointer-move") {
    in.queuePointer(1, {ev.x, ev.y});
  } else if (ev.kind == "pointer-up") {
    in.queuePointer(2, {ev.x, ev.y});
  } else if (ev.kind == "click") {
    if (GameObject* go = find(ev.name))
      e.clickObject(*go);
    else
      log("scenario line " + std::to_string(ev.line) + ": no active object named '" + ev.name + "' to click");
  } else if (ev.kind == "type") {
    GameObject* go = find(ev.name);
    InputField* f = go ? go->getComponent<InputField>() : nullptr;
    if (f)
      f->setText(ev.text);
    else
      log("scenario line " + std::to_string(ev.line) + ": no active input field named '" + ev.name + "'");
  } else if (ev.kind == "app-pause" || ev.kind == "app-resume") {
    e.appPause(ev.kind == "app-pause");
  }
}
}  // namespace

void registerProcessResetHook(std::function<void()> hook) { resetHooks().push_back(std::move(hook)); }

void resetProcessState() {
  Engine::instance().resetForTests();
  for (auto& h : resetHooks()) h();
}

nlohmann::json dumpState() {
  auto& e = engine();
  nlohmann::json st;
  st["scene"] = e.sceneName();
  st["frame"] = e.frameCount();
  st["prefs"] = e.store ? e.store->dump() : nlohmann::json::object();
  nlohmann::json texts = nlohmann::json::object();
  for (auto& r : e.roots()) collectTexts(*r, texts);
  st["texts"] = texts;
  for (auto& w : stateWriters()) w(st);
  return st;
}

RunResult HeadlessRunner::run(const Scenario& sc, const std::string& tracePath, const std::string& statePath) {
  RunResult result;
  resetProcessState();
  auto& e = engine();

  RunTrace trace(tracePath);
  if (!trace.ok(tracePath)) {
    std::cerr << "cannot write trace file " << tracePath << "\n";
    result.exitCode = 2;
    return result;
  }
  std::string dataDir = sc.dataDir.empty() ? makeTempDir() : sc.dataDir;
  KeyValueStore store;
  HttpClient http;
  FakeVibration vibration;  // the trace is the record; nothing buzzes in a headless run
  e.trace = &trace;
  int sink = addLogSink([&](const std::string& line) { e.record({{"kind", "log"}, {"text", line}}); });
  store.open(dataDir, [](const std::string& l) { log(l); });
  for (auto& p : sc.prefs) {
    if (p.isInt)
      store.setInt(p.key, p.intValue);
    else
      store.setString(p.key, p.text);
  }
  if (httpFake) http.setFake(httpFake);
  http.setObserver([&](const std::string& url) { e.record({{"kind", "http"}, {"url", url}}); });
  e.store = &store;
  e.http = &http;
  e.vibration = &vibration;
  e.audio = nullptr;
  e.settings["data-dir"] = dataDir;
  e.settings["language"] = sc.language;
  if (!sc.deviceId.empty()) e.settings["device-id"] = sc.deviceId;
  if (!sc.server.empty()) e.settings["server"] = sc.server;
  e.settings["headless"] = "1";
  e.screenWidth = sc.screenWidth;
  e.screenHeight = sc.screenHeight;
  if (sc.seed) e.random().seed(*sc.seed);
  for (auto& [n, vals] : sc.randoms) e.random().script(n, vals);

  std::vector<const ScenarioExtension*> later;
  for (auto& x : sc.extensions) {
    const ScenarioDirective* d = findScenarioDirective(x.keyword);
    if (!d) continue;
    if (d->when == ScenarioDirective::When::BeforeStart)
      d->apply(x.args);
    else
      later.push_back(&x);
  }
  e.onFirstFrameSetUp = [&] {
    for (auto* x : later) findScenarioDirective(x->keyword)->apply(x->args);
  };

  e.loadScene(sc.scene);
  for (int f = 0; f < sc.frames && !e.quitRequested(); ++f) {
    for (auto& ev : sc.events)
      if (ev.frame == f) applyEvent(ev);
    e.frame(sc.dt);
  }
  result.state = dumpState();
  if (!statePath.empty()) {
    std::ofstream out(statePath);
    out << result.state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!out) {
      std::cerr << "cannot write state file " << statePath << "\n";
      result.exitCode = 2;
    }
  }
  result.trace = trace.events;
  // The run's scene goes before its services do.
  resetProcessState();
  removeLogSink(sink);
  e.trace = nullptr;
  e.store = nullptr;
  e.http = nullptr;
  e.vibration = nullptr;
  e.settings.clear();
  return result;
}

int runScenarioFile(const std::string& path, const std::string& tracePath, const std::string& statePath) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot read the scenario\n";
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  Scenario sc;
  std::string error;
  if (!parseScenario(ss.str(), sc, error)) {
    std::cerr << path << ": " << error << "\n";
    return 2;
  }
  HeadlessRunner runner;
  return runner.run(sc, tracePath, statePath).exitCode;
}

}  // namespace eng
