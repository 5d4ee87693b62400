/*
 * Hands a component's routines and delayed calls to the engine, and logs what a routine throws.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {

void Component::startRoutine(Routine r) { Engine::instance().startRoutine(*this, std::move(r)); }

void Component::invoke(const std::string& name, float delay) {
  // The lambda reaches the component through a Ref, which yields null once it is gone.
  Ref<Component> self(this);
  Engine::instance().invoke(*this, [self, name] {
    if (auto* c = self.get())
      if (!c->onMessage(name)) log("Trying to Invoke method: " + name + " couldn't be called.");
  }, delay);
}

void Component::invoke(std::function<void()> fn, float delay) { Engine::instance().invoke(*this, std::move(fn), delay); }

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type; what() exists only on std::exception.
    throw;
  } catch (const std::exception& ex) {
    log(std::string("Routine failed: ") + ex.what());
  } catch (...) {
    log("Routine failed");
  }
}

}  // namespace eng
