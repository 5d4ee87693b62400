/*
 * Finds the object under the pointer and sends it this frame's pointer events. pointerHitTest
 * gathers candidates from the scene tree one layer at a time and picks one; dispatchPointerEvents
 * turns the state of Input into calls on components. The pressed object is remembered between
 * frames, so that a click needs press and release on the same object.
 */
#include "engine/input/PointerEvents.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PointerTarget.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

namespace eng {

namespace {

Ref<GameObject>& pressed() {
  static Ref<GameObject> p;
  return p;
}

const bool kResetRegistered = [] {
  registerProcessResetHook([] { pressed().reset(); });
  return true;
}();

// The first target of `layer` on the object, like a component lookup by type.
PointerTarget* targetOf(GameObject& g, PointerTarget::Layer layer) {
  for (auto& c : g.components())
    if (auto* t = dynamic_cast<PointerTarget*>(c.get()))
      if (t->pointerLayer() == layer) return t;
  return nullptr;
}

void collect(GameObject& g, PointerTarget::Layer layer, std::vector<PointerTarget*>& out) {
  // An inactive or destroyed object hides its whole subtree, not just itself.
  if (!g.activeSelf() || g.destroyed()) return;
  if (auto* t = targetOf(g, layer))
    if (t->takesPointer()) out.push_back(t);
  for (int i = 0; i < g.childCount(); ++i) collect(g.child(i), layer, out);
}

// The cast relies on targetOf finding targets only among an object's components.
GameObject& objectOf(PointerTarget* t) { return dynamic_cast<Component*>(t)->gameObject(); }

}  // namespace

GameObject* pointerHitTest(glm::vec2 px) {
  // Scratch list kept to spare an allocation per pointer frame.
  static std::vector<PointerTarget*> hits;
  auto& e = engine();
  hits.clear();
  for (auto& r : e.roots()) collect(*r, PointerTarget::Layer::Interface, hits);
  // collect lists parents before children and siblings in order, so walking backwards lets the
  // later sibling and the deeper child win.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    if ((*it)->pointerHit(px, e.screenWidth, e.screenHeight) >= 0.0f) return &objectOf(*it);
  hits.clear();
  for (auto& r : e.roots()) collect(*r, PointerTarget::Layer::World, hits);
  GameObject* best = nullptr;
  float bestT = 1e30f;
  for (auto* t : hits) {
    float d = t->pointerHit(px, e.screenWidth, e.screenHeight);
    // Negative means a miss, and the smallest distance wins: 5, -1, 3 picks the third. On a tie
    // the earlier target stays.
    if (d >= 0.0f && d < bestT) {
      bestT = d;
      best = &objectOf(t);
    }
  }
  return best;
}

void dispatchPointerEvents() {
  auto& in = input();
  auto& down = pressed();
  if (in.pointerDown()) {
    down = Ref<GameObject>(pointerHitTest(in.pointerPosition()));
    Engine::sendPointerEvent(down.get(), &Component::onPointerDown);
  }
  if (in.pointerHeld() || in.pointerDown() || in.pointerUp())
    Engine::sendPointerEvent(pointerHitTest(in.pointerPosition()), &Component::onPointerOver);
  if (in.pointerUp()) {
    GameObject* was = down.get();
    down.reset();
    Engine::sendPointerEvent(was, &Component::onPointerUp);
    // Tested again after onPointerUp, so an object that its own handler deactivated gets no click.
    if (was && pointerHitTest(in.pointerPosition()) == was) Engine::sendPointerEvent(was, &Component::onPointerClick);
  }
}

}  // namespace eng
