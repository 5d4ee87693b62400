#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {

// Behaviour attached to a scene object. Hooks:
//  awake()  when the component is added or cloned (within a scene build: after the builder
//           has finished, in creation order);
//  start()  once, before its first frame (in creation order);
//  update() every frame while its object is active in the hierarchy and it is enabled;
//  lateUpdate() likewise, after the frame's routines, delayed calls and tweens (for what
//           follows another object's animated state, so both show the same frame).
// Messages by name reach onMessage; delayed calls by name go through it too.
class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component& o) : Tracked(o), enabled(o.enabled) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject& gameObject() const { return *go_; }
  Transform& transform() const { return go_->transform(); }
  bool isActiveAndEnabled() const { return enabled && go_ && go_->activeInHierarchy(); }

  bool enabled = true;

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  // A component with a lateUpdate says so: the frame visits only those a second time.
  virtual bool hasLateUpdate() const { return false; }
  // Pointer pressed on this object.
  virtual void onPointerDown() {}
  // The press that began on this object was released, wherever the pointer is now.
  virtual void onPointerUp() {}
  // Every frame in which the pointer is over this object.
  virtual void onPointerOver() {}
  // Pressed and released on this object.
  virtual void onPointerClick() {}
  virtual void onAppPause(bool paused) {}
  // Answers a message or a delayed call by name; true when this component has it.
  virtual bool onMessage(std::string_view name) { return false; }

  // Starts a routine owned by this component: its first step runs now.
  void startRoutine(Routine r);
  // Calls onMessage(name) after `delay` seconds of game time; the call dies with the component.
  void invoke(const std::string& name, float delay);
  void invoke(std::function<void()> fn, float delay);

  virtual std::unique_ptr<Component> cloneComponent() const = 0;

  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* go_ = nullptr;
  bool started_ = false;
  bool awoken_ = false;
};

// Gives a component its clone by copy construction: struct Foo : ComponentOf<Foo> {...}.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> cloneComponent() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// All components of type T in the current scene, in creation order (active or not).
template <class T>
std::vector<T*> findAll();
// The first component of type T in the current scene (in creation order) that `pred` accepts, or null.
template <class T, class Pred>
T* findFirst(Pred pred);
// The first component of type T on an active object in the current scene, or null.
template <class T>
T* findFirst();

}  // namespace eng

#include "engine/core/Engine.h"

namespace eng {
template <class T>
std::vector<T*> findAll() {
  std::vector<T*> out;
  Engine::instance().forEachComponent([&](Component& c) {
    if (auto* t = componentAs<T>(&c)) out.push_back(t);
    return false;
  });
  return out;
}
template <class T, class Pred>
T* findFirst(Pred pred) {
  T* found = nullptr;
  Engine::instance().forEachComponent([&](Component& c) {
    auto* t = componentAs<T>(&c);
    if (t && pred(*t)) found = t;
    return found != nullptr;
  });
  return found;
}
template <class T>
T* findFirst() {
  return findFirst<T>([](T& t) { return t.gameObject().activeInHierarchy(); });
}
}  // namespace eng
