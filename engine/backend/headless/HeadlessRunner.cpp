#include "engine/backend/headless/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/TraceFile.h"
#include "engine/input/Input.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/FakeAdService.h"
#include "engine/platform/FakeReviewService.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Vibration.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace eng {

namespace {
// The trace file, and the events kept for the result.
class RunTrace : public TraceFile {
 public:
  using TraceFile::TraceFile;
  void record(const nlohmann::json& e) override {
    events.push_back(e);
    TraceFile::record(e);
  }
  std::vector<nlohmann::json> events;
};

// Walks the tree depth first; an inactive or destroyed object hides its whole subtree. The path is
// the key, so of two objects with the same path the later one's text stays.
void collectTexts(GameObject& g, nlohmann::json& out) {
  if (!g.activeSelf() || g.destroyed()) return;
  if (auto* t = g.getComponent<Text>())
    if (t->enabled) out[g.path()] = t->text;
  if (auto* t = g.getComponent<WorldText>())
    if (t->enabled) out[g.path()] = t->text;
  for (int i = 0; i < g.childCount(); ++i) collectTexts(g.child(i), out);
}

// The data folder of a run that names none: fresh, and gone after the run.
struct TempDataDir {
  std::string path;  // "" when it could not be made
  TempDataDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velnor-run-XXXXXX";
    // mkdtemp fills in the six X characters in place, which is why it gets the string's own
    // writable buffer.
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDataDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
};

// A headless run steps its frames as fast as it can, so an answer from a live server could
// land in any frame. With "wait-http" a frame first waits (up to 10 s) until the requests
// under way are answered: the answer lands in the frame after the request, however fast the
// machine, and a run against a live server is repeatable.
void waitForAnswers(HttpClient& http) {
  if (http.pending() == 0) return;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    http.poll();
    if (http.pending() == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A run's services, with one owner: the engine points at them while they live, and they are
// released when it goes, however the run ends: the scene and every module's state first,
// while the trace still records, then the trace's hold on the log and the requests.
struct RunServices {
  explicit RunServices(TraceSink& trace) : traced(trace, &http) {}
  ~RunServices() { engine().releaseServices(); }
  RunServices(const RunServices&) = delete;
  RunServices& operator=(const RunServices&) = delete;

  DataFolderLock folderLock;
  KeyValueStore store;
  HttpClient http;
  FakeVibration vibration;  // the trace is the record; nothing buzzes in a headless run
  FakeAdService ads;
  FakeReviewService review;
  TraceScope traced;
};

// Opens the run's store with the scenario's preferences and points the engine at the run:
// its services, settings, screen and random numbers.
void attach(RunServices& run, const Scenario& sc, const std::string& dataDir,
            const std::function<void(HttpRequest&)>& httpFake) {
  auto& e = engine();
  run.store.open(dataDir, [](const std::string& l) { log(l); });
  for (auto& p : sc.prefs) {
    if (p.isInt)
      run.store.setInt(p.key, p.intValue);
    else
      run.store.setString(p.key, p.text);
  }
  for (auto& [service, words] : sc.serviceAnswers) {
    if (service == "ad")
      run.ads.setStanding(words);
    else
      run.review.setStanding(words);
  }
  if (httpFake) run.http.setFake(httpFake);
  e.store = &run.store;
  e.http = &run.http;
  e.vibration = &run.vibration;
  e.ads = &run.ads;
  e.review = &run.review;
  e.audio = nullptr;
  e.settings["data-dir"] = dataDir;
  e.settings["language"] = sc.language;
  if (!sc.deviceId.empty()) e.settings["device-id"] = sc.deviceId;
  if (!sc.server.empty()) e.settings["server"] = sc.server;
  // A string, not a literal: g++ 12 sees an overlap that is not there in assigning one here
  // (-Wrestrict).
  e.settings["headless"] = std::string("1");
  e.screenWidth = sc.screenWidth;
  e.screenHeight = sc.screenHeight;
  if (sc.seed) e.random().restore({*sc.seed, sc.seedDrawn, {}});
  for (auto& [n, vals] : sc.randoms) e.random().script(n, vals);
}

// The game's own directives: those for before the start now, the others at the first frame's
// set-up.
void applyExtensions(const Scenario& sc) {
  std::vector<std::pair<const ScenarioDirective*, const ScenarioExtension*>> later;
  for (auto& x : sc.extensions) {
    const ScenarioDirective* d = findScenarioDirective(x.keyword);
    if (!d) continue;
    if (d->when == ScenarioDirective::When::BeforeStart)
      d->apply(x.args);
    else
      later.emplace_back(d, &x);
  }
  engine().onFirstFrameSetUp = [later] {
    for (auto& [d, x] : later) d->apply(x->args);
  };
}

struct Fakes {
  FakeAdService& ads;
  FakeReviewService& review;
};

void applyEvent(const ScenarioEvent& ev, Fakes& fakes) {
  auto& e = engine();
  auto& in = input();
  if (ev.kind == "key-down" || ev.kind == "key-up") {
    in.queueKey(ev.key, ev.kind == "key-down");
  } else if (ev.kind == "key-repeat") {
    in.queueKeyRepeat(ev.key);
  } else if (ev.kind == "text") {
    in.queueText(ev.text);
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
  } else if (ev.kind == "ad") {
    fakes.ads.answerNow(ev.args);
  } else if (ev.kind == "review") {
    fakes.review.answerNow(ev.args);
  }
}
// Steps the scenario's frames from its first scene, each frame's events first (in the order
// written), until the last frame or a quit.
void playFrames(const Scenario& sc, RunServices& run, const std::function<void(int)>& afterFrame) {
  auto& e = engine();
  std::vector<const ScenarioEvent*> events;
  for (auto& ev : sc.events) events.push_back(&ev);
  std::stable_sort(events.begin(), events.end(),
                   [](const ScenarioEvent* a, const ScenarioEvent* b) { return a->frame < b->frame; });
  Fakes fakes{run.ads, run.review};
  size_t next = 0;
  float dt = sc.dt;
  e.loadScene(sc.scene.empty() ? e.startScene : sc.scene);
  for (int f = 0; f < sc.frames && !e.quitRequested(); ++f) {
    for (; next < events.size() && events[next]->frame <= f; ++next) {
      const ScenarioEvent& ev = *events[next];
      if (ev.frame != f) continue;
      if (ev.kind == "dt")
        dt = ev.x;
      else if (ev.kind == "screen") {
        e.screenWidth = static_cast<int>(ev.x);
        e.screenHeight = static_cast<int>(ev.y);
      } else
        applyEvent(ev, fakes);
    }
    run.ads.beginFrame(f);
    run.review.beginFrame(f);
    if (sc.waitHttp && f > 0) waitForAnswers(run.http);
    e.step(dt);
    if (afterFrame) afterFrame(f);
  }
}

}  // namespace

nlohmann::json dumpState() {

  auto& e = engine();
  nlohmann::json st;
  st["scene"] = e.sceneName();
  st["frame"] = e.frameCount();
  st["prefs"] = e.store ? e.store->dump() : nlohmann::json::object();
  nlohmann::json texts = nlohmann::json::object();
  for (auto& r : e.roots()) collectTexts(*r, texts);
  st["texts"] = texts;
  nlohmann::json panels = nlohmann::json::object();
  for (Panel* p : findAll<Panel>())
    if (!p->gameObject().destroyed()) panels[p->gameObject().name] = p->gameObject().activeInHierarchy();
  st["panels"] = panels;
  for (auto& w : stateWriters()) w(st);
  return st;
}

RunResult HeadlessRunner::run(const Scenario& sc, const std::string& tracePath, const std::string& statePath) {
  RunResult result;
  resetProcessState();
  RunTrace trace(tracePath);
  if (!trace.ok()) {
    std::cerr << "cannot write trace file " << tracePath << "\n";
    result.exitCode = 2;
    return result;
  }
  std::optional<TempDataDir> tempDir;
  if (sc.dataDir.empty()) {
    tempDir.emplace();
    if (tempDir->path.empty()) {
      std::cerr << "cannot create a temporary data folder\n";
      result.exitCode = 2;
      return result;
    }
  }
  const std::string dataDir = tempDir ? tempDir->path : sc.dataDir;
  {
    RunServices run(trace);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!lockForGame(run.folderLock, dataDir, [](const std::string& l) {
          log(l);
          std::cerr << l << "\n";
        })) {
      result.trace = trace.events;
      result.exitCode = kSecondGameExitCode;
      return result;
    }
    attach(run, sc, dataDir, httpFake);
    applyExtensions(sc);
    playFrames(sc, run, afterFrame);
    result.state = dumpState();
    if (!statePath.empty()) {
      std::ofstream out(statePath);
      out << dumpJson(result.state, 2) << "\n";
      if (!out) {
        std::cerr << "cannot write state file " << statePath << "\n";
        result.exitCode = 2;
      }
    }
    result.trace = trace.events;  // what the run did, before its scene goes with the services
  }
  return result;
}

int runScenarioFile(const std::string& path, const std::string& tracePath, const std::string& statePath) {
  const auto text = readWholeFile(path);
  if (!text) {
    std::cerr << path << ": cannot read the scenario\n";
    return 2;
  }
  Scenario sc;
  std::string error;
  if (!parseScenario(*text, sc, error)) {
    std::cerr << path << ": " << error << "\n";
    return 2;
  }
  HeadlessRunner runner;
  return runner.run(sc, tracePath, statePath).exitCode;
}

}  // namespace eng
