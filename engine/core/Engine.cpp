#include "engine/core/Engine.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"

namespace eng {

namespace {
// Waits that land on a frame boundary in exact arithmetic must not slip a frame to rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Engine& Engine::instance() {
  static Engine e;
  return e;
}

std::string Engine::setting(const std::string& key, const std::string& def) const {
  auto it = settings.find(key);
  return it == settings.end() ? def : it->second;
}

std::string Engine::version() const { return VELNOR_VERSION; }

void Engine::record(nlohmann::json event) {
  if (!trace) return;
  event["frame"] = std::max(frame_, 0);
  trace->record(event);
}

void Engine::quit() {
  if (!quit_) record({{"kind", "quit"}});
  quit_ = true;
}

void Engine::appPause(bool paused) {
  if (tap && !tap->appPause(paused)) return;
  pauseEvents_.push_back(paused);
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

// While a frame runs, hooks and routines of the old scene are still on the call stack, so
// unloading it here would free objects in use.
void Engine::loadScene(const std::string& name) {
  if (inFrame_)
    pendingLoads_.push_back(name);
  else
    performLoad(name);
}

void Engine::markDestroyed(GameObject& go) {
  go.destroyed_ = true;
  for (auto& c : go.children_) markDestroyed(*c);
}

void Engine::unloadAll() {
  // Mark everything first so routines and delayed calls of the old scene die before the
  // objects they point into.
  for (auto& r : roots_) markDestroyed(*r);
  routines_.clear();
  delayed_.clear();
  destroys_.clear();
  auto old = std::move(roots_);
  roots_.clear();
  old.clear();
  components_.clear();
  lateComponents_.clear();
  componentsDied_ = false;
  pendingAwake_.clear();
  clicks_.clear();
}

void Engine::performLoad(const std::string& requested) {
  // A copy: the name may live in an object of the scene about to go.
  const std::string name = requested;
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    log("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  if (tap) tap->sceneChanging();
  unloadAll();
  sceneName_ = name;
  ++sceneLoads_;
  record({{"kind", "scene"}, {"name", name}});
  building_ = true;
  it->second();
  building_ = false;
  auto awake = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& r : awake)
    if (Component* c = r.get()) awakeOrQueue(*c);
}

std::vector<Component*> Engine::allComponents() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  forEachComponent([&](Component& c) {
    out.push_back(&c);
    return false;
  });
  return out;
}

void Engine::forEachComponent(const std::function<bool(Component&)>& fn) const {
  // By index: `fn` may add components.
  for (size_t i = 0; i < components_.size(); ++i)
    if (Component* c = components_[i].get())
      if (!c->gameObject().destroyed() && fn(*c)) return;
}

void Engine::registerComponent(Component& c) {
  components_.emplace_back(&c);
  if (c.hasLateUpdate()) lateComponents_.emplace_back(&c);
}

void Engine::awakeOrQueue(Component& c) {
  if (building_) {
    pendingAwake_.emplace_back(&c);
  } else if (!c.awoken_) {
    // Set before the call, so a component passed in again from inside its own awake() is not woken
    // twice.
    c.awoken_ = true;
    c.awake();
  }
}

GameObject& Engine::adoptRoot(std::unique_ptr<GameObject> go) {
  go->parent_ = nullptr;
  GameObject& ref = *go;
  roots_.push_back(std::move(go));
  return ref;
}

std::unique_ptr<GameObject> Engine::releaseFromParent(GameObject& go) {
  auto& list = go.parent_ ? go.parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &go) {
      auto owned = std::move(*it);
      list.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  return nullptr;
}

// ---------------------------------------------------------------- routines, calls, destruction

void Engine::startRoutine(Component& owner, Routine r) {
  if (!r.valid()) return;
  if (!owner.gameObject().activeInHierarchy() || owner.gameObject().destroyed()) {
    // Like a coroutine started on an inactive object: it never runs.
    log("Coroutine couldn't be started because the game object '" + owner.gameObject().name + "' is inactive!");
    return;
  }
  Ref<Component> self(&owner);
  r.resume();
  if (r.done()) return;
  auto& p = r.handle().promise();
  double due = p.wait == Routine::Wait::Seconds ? time_ + p.seconds : 0.0;
  // Whether started in a per-frame hook or inside another routine's step, the next step
  // comes in a later frame.
  routines_.push_back({self, std::move(r), due, frame_});
}

void Engine::runRoutines() {
  // Routines started during this phase have had their first step; they wait for a later frame.
  for (auto it = routines_.begin(); it != routines_.end();) {
    auto& e = *it;
    Component* owner = e.owner.get();
    bool startedThisFrame = e.startedFrame == frame_;
    // Deactivating the owner ends the routine for good; it is not resumed when the object becomes
    // active again.
    if (!owner || owner->gameObject().destroyed() || !owner->gameObject().activeInHierarchy()) {
      it = routines_.erase(it);
      continue;
    }
    if (startedThisFrame) {
      ++it;
      continue;
    }
    auto& p = e.routine.handle().promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::NextFrame: ready = true; break;
      case Routine::Wait::Seconds: ready = time_ + kTimeEpsilon >= e.due; break;
      case Routine::Wait::Until: ready = !p.until || p.until(); break;
    }
    if (!ready) {
      ++it;
      continue;
    }
    e.routine.resume();
    // The step may have destroyed the owner or started other routines (appended at the end).
    if (e.routine.done()) {
      it = routines_.erase(it);
      continue;
    }
    // `p` refers to the promise, which now holds the wait set by this step. Counting restarts from
    // the current time, so lateness adds up: with frames of 0.4, a wait of 1.0 begun at 0 ends at
    // 1.2, and the next one is due at 2.2, not 2.0.
    if (p.wait == Routine::Wait::Seconds) e.due = time_ + p.seconds;
    ++it;
  }
}

void Engine::invoke(Component& owner, std::function<void()> fn, float delay) {
  delayed_.push_back({Ref<Component>(&owner), std::move(fn), time_ + static_cast<double>(delay)});
}

void Engine::runDelayedCalls() {
  // Calls added while running wait for their own time (possibly this same phase).
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (!it->owner || it->owner->gameObject().destroyed()) {
      it = delayed_.erase(it);
      continue;
    }
    if (time_ + kTimeEpsilon >= it->due) {
      // Taken out of the list before it runs, because `fn` may append calls; list iterators
      // survive that, and `it` already points at the next entry.
      auto fn = std::move(it->fn);
      it = delayed_.erase(it);
      fn();
      continue;
    }
    ++it;
  }
}

void Engine::scheduleDestroy(GameObject& go, float delay) {
  destroys_.push_back({Ref<GameObject>(&go), time_ + static_cast<double>(delay)});
  // With no delay the object is marked at once and drops out of hooks and hit tests, but its
  // memory stays until runDestruction, so the caller may still be one of its own components.
  if (delay <= 0.0f) markDestroyed(go);
}

void Engine::destroyNow(GameObject& go) {
  markDestroyed(go);
  componentsDied_ = true;
  // Routines of the dead are dropped lazily by the routine phase: this may run inside one.
  auto owned = releaseFromParent(go);
  owned.reset();
}

void Engine::runDestruction() {
  std::vector<Ref<GameObject>> now;
  for (auto it = destroys_.begin(); it != destroys_.end();) {
    if (!it->go) {
      it = destroys_.erase(it);
      continue;
    }
    if (time_ + kTimeEpsilon >= it->due) {
      now.push_back(it->go);
      it = destroys_.erase(it);
      continue;
    }
    ++it;
  }
  for (auto& r : now)
    if (GameObject* g = r.get()) destroyNow(*g);
  // Forget components that are gone.
  if (!componentsDied_) return;
  componentsDied_ = false;
  std::erase_if(components_, [](const Ref<Component>& c) { return !c; });
  std::erase_if(lateComponents_, [](const Ref<Component>& c) { return !c; });
}

// ---------------------------------------------------------------- input and pointer events

void Engine::sendPointerEvent(GameObject* g, void (Component::*hook)()) {
  if (!g) return;
  Ref<GameObject> keep(g);
  size_t n = g->components().size();
  for (size_t i = 0; i < n && keep && i < g->components().size(); ++i) {
    Ref<Component> c(g->components()[i].get());
    if (c && c->enabled) ((*c).*hook)();
  }
}

void Engine::setStep(Step step, std::function<void()> fn) { steps_[static_cast<size_t>(step)] = std::move(fn); }

void Engine::clickObject(GameObject& go) {
  if (tap && !tap->click(go)) return;
  clicks_.emplace_back(&go);
}

void Engine::runInputPhase() {
  runStep(Step::Input);
  for (bool p : pauseEvents_)
    for (Component* c : allComponents())
      if (c->isActiveAndEnabled()) c->onAppPause(p);
  pauseEvents_.clear();
  runStep(Step::Pointer);
  auto clicks = std::move(clicks_);
  clicks_.clear();
  for (auto& r : clicks) {
    sendPointerEvent(r.get(), &Component::onPointerDown);
    sendPointerEvent(r.get(), &Component::onPointerUp);
    sendPointerEvent(r.get(), &Component::onPointerClick);
  }
}

// ---------------------------------------------------------------- the frame

// Calls `call` on every started, running component of `list`, in its order; ones added
// meanwhile wait for the next frame.
void Engine::callRunning(const std::vector<Ref<Component>>& list, void (Component::*call)()) {
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    Component* c = list[i].get();
    if (!c || !c->started_ || !c->isActiveAndEnabled() || c->gameObject().destroyed()) continue;
    (c->*call)();
  }
}

void Engine::frame(float dt) {
  inFrame_ = true;
  ++frame_;
  if (tap) tap->frameStarting(dt);
  dt_ = dt;
  if (frame_ > 0) time_ += static_cast<double>(dt) * timeScale;
  // Answers that arrived since the last frame complete now, on the frame thread.
  runStep(Step::Services);
  frameQueue_.drain();
  runInputPhase();

  // Set-ups, in creation order; ones created by a set-up get theirs in the same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled() || c->gameObject().destroyed()) continue;
    c->started_ = true;
    c->start();
  }
  if (frame_ == 0 && onFirstFrameSetUp) onFirstFrameSetUp();

  callRunning(components_, &Component::update);
  runRoutines();
  runDelayedCalls();
  runStep(Step::Tweens);
  callRunning(lateComponents_, &Component::lateUpdate);
  runDestruction();
  if (tap) tap->frameEnded();
  inFrame_ = false;
  auto loads = std::move(pendingLoads_);
  pendingLoads_.clear();
  for (auto& name : loads) performLoad(name);
}

void Engine::step(float dt) {
  for (int i = 0; i < framesPerStep && !quit_; ++i) frame(dt);
}

void Engine::releaseServices() {
  resetProcessState();
  store = nullptr;
  http = nullptr;
  system = nullptr;
  vibration = nullptr;
  ads = nullptr;
  review = nullptr;
  audio = nullptr;
  settings.clear();
}

void Engine::resetForTests() {
  inFrame_ = false;
  unloadAll();
  sceneName_.clear();
  pendingLoads_.clear();
  pauseEvents_.clear();
  frameQueue_.clear();
  random_ = Random();
  frame_ = -1;
  time_ = 0.0;
  dt_ = 0.0f;
  timeScale = 1.0f;
  quit_ = false;
  onFirstFrameSetUp = nullptr;
  tap = nullptr;
  framesPerStep = 1;
  screenWidth = 1080;
  screenHeight = 1920;
  targetFrameRate = 60;
  keepScreenOn = false;
}

}  // namespace eng
