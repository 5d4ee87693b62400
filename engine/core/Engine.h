#pragma once
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/FramePool.h"
#include "engine/core/FrameQueue.h"
#include "engine/core/FrameTap.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Trace.h"

namespace eng {

class GameObject;
class Component;
class KeyValueStorage;
class HttpService;
class System;
class Vibration;
class AdService;
class ReviewService;
class AudioDevice;

// The frame loop and everything that lives for the process: time, random numbers, input,
// the current scene, routines, delayed calls, services. One instance per process.
//
// Frame order: answers handed over by other threads -> input -> set-ups -> per-frame hooks -> routine steps -> delayed calls ->
// tweens -> deferred destruction -> pending scene load. Rendering is the backend's, after.
class Engine {
 public:
  static Engine& instance();

  // ---- frame ----
  void frame(float dt);
  // What a backend runs per step of its own: `framesPerStep` frames of `dt` (none while a
  // replay is held, several while it plays faster).
  void step(float dt);
  int framesPerStep = 1;
  int frameCount() const { return frame_; }  // index of the frame being run (0 for the first)
  float deltaTime() const { return dt_ * timeScale; }
  float unscaledDeltaTime() const { return dt_; }
  double time() const { return time_; }  // scaled game time since start
  float timeScale = 1.0f;

  Random& random() { return random_; }
  // Where other threads hand work to the frame thread; drained at the start of each frame,
  // after the Services step and before input.
  FrameQueue& frameQueue() { return frameQueue_; }

  // Steps of the frame that belong to the layers above the core. Each module sets its own
  // the first time it is used, so the core never names them:
  //   Services  before input (answers that arrived since the last frame complete)
  //   Input     applies the queued key and pointer events
  //   Pointer   pointer events on the objects under the pointer (after app pause events)
  //   Tweens    after delayed calls, before deferred destruction
  enum class Step { Services, Input, Pointer, Tweens, Count };
  void setStep(Step step, std::function<void()> fn);

  // Screen in pixels (set by the backend or the scenario).
  int screenWidth = 1080;
  int screenHeight = 1920;

  // ---- scenes ----
  using SceneBuilder = std::function<void()>;
  void registerScene(const std::string& name, SceneBuilder builder);
  bool hasScene(const std::string& name) const { return builders_.count(name) > 0; }
  // Loads at the end of the current frame (or at once when no frame is running).
  void loadScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // Scenes loaded so far: one more after each load (a frame that ends with a load shows a
  // scene whose set-ups have not run yet).
  uint64_t sceneLoads() const { return sceneLoads_; }
  // The scene a run opens with unless told otherwise; the game names it with its scenes.
  std::string startScene;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // Components of the current scene in creation order (dead ones skipped).
  std::vector<Component*> allComponents() const;
  // Walks the same components without copying them, until `fn` returns true.
  void forEachComponent(const std::function<bool(Component&)>& fn) const;
  // Called after the first scene's set-ups of frame 0, before its per-frame hooks.
  std::function<void()> onFirstFrameSetUp;

  // ---- services (owned elsewhere; may be null) ----
  KeyValueStorage* store = nullptr;
  HttpService* http = nullptr;
  System* system = nullptr;
  Vibration* vibration = nullptr;
  AdService* ads = nullptr;
  ReviewService* review = nullptr;
  AudioDevice* audio = nullptr;
  TraceSink* trace = nullptr;
  FrameTap* tap = nullptr;  // records or plays back a game (see FrameTap)
  // Application settings by name ("server", "platform", "asset-root", "data-dir", ...).
  std::map<std::string, std::string> settings;
  std::string setting(const std::string& key, const std::string& def = "") const;
  // What the owner of a run's services does before they go, however the run ends: the scene
  // and every module's process state end first (they may still use the services), then the
  // engine points at no service and forgets the run's settings.
  void releaseServices();

  void record(nlohmann::json event);  // adds "frame", hands on to the trace sink

  // ---- app ----
  void quit();
  bool quitRequested() const { return quit_; }
  void appPause(bool paused);  // queued; delivered in the next frame's input phase
  int targetFrameRate = 60;
  bool keepScreenOn = false;
  std::string version() const;

  // Puts the process state back to start: no scene, no routines, fresh time, input and
  // random generator. Services and registered scene builders stay.
  void resetForTests();

  // ---- used by Component / GameObject ----
  void startRoutine(Component& owner, Routine r);
  void invoke(Component& owner, std::function<void()> fn, float delay);
  void scheduleDestroy(GameObject& go, float delay);
  void destroyNow(GameObject& go);
  void registerComponent(Component& c);
  // Runs the creation hook now, or queues it while a scene is being built.
  void awakeOrQueue(Component& c);
  GameObject& adoptRoot(std::unique_ptr<GameObject> go);
  std::unique_ptr<GameObject> releaseFromParent(GameObject& go);
  // Pointer events synthesised on one object (the scenario's "click").
  void clickObject(GameObject& go);
  // Calls `hook` on every enabled component of `go` (none when null), stopping early when
  // one of them destroys the object.
  static void sendPointerEvent(GameObject* go, void (Component::*hook)());

 private:
  Engine() = default;
  void runInputPhase();
  void callRunning(const std::vector<Ref<Component>>& list, void (Component::*call)());
  void runRoutines();
  void runDelayedCalls();
  void runDestruction();
  void performLoad(const std::string& name);
  void unloadAll();
  void runStep(Step s) {
    if (auto& fn = steps_[static_cast<size_t>(s)]) fn();
  }
  static void markDestroyed(GameObject& go);

  struct RoutineEntry {
    Ref<Component> owner;
    Routine routine;
    double due = 0.0;
    int startedFrame = -1;
  };
  struct DelayedCall {
    Ref<Component> owner;
    std::function<void()> fn;
    double due = 0.0;
  };
  struct PendingDestroy {
    Ref<GameObject> go;
    double due = 0.0;
  };

  float dt_ = 0.0f;
  double time_ = 0.0;
  int frame_ = -1;
  bool inFrame_ = false;
  bool quit_ = false;
  bool building_ = false;
  Random random_;
  FrameQueue frameQueue_;
  std::function<void()> steps_[static_cast<size_t>(Step::Count)];
  std::map<std::string, SceneBuilder> builders_;
  std::string sceneName_;
  uint64_t sceneLoads_ = 0;
  std::vector<std::string> pendingLoads_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Ref<Component>> components_;
  std::vector<Ref<Component>> lateComponents_;  // those of components_ with a lateUpdate, in its order
  bool componentsDied_ = false;  // components_ holds dead entries to drop
  std::vector<Ref<Component>> pendingAwake_;
  std::list<RoutineEntry, PoolAllocator<RoutineEntry>> routines_;
  std::list<DelayedCall, PoolAllocator<DelayedCall>> delayed_;
  std::vector<PendingDestroy> destroys_;
  std::vector<bool> pauseEvents_;
  std::vector<Ref<GameObject>> clicks_;
};

inline Engine& engine() { return Engine::instance(); }
inline float deltaTime() { return Engine::instance().deltaTime(); }
inline Random& random() { return Engine::instance().random(); }
inline void loadScene(const std::string& name) { Engine::instance().loadScene(name); }

}  // namespace eng
