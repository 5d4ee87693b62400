/*
 * Tweens live in one shared list. Each entry point adds to it or removes from it, and the frame's
 * tween step advances every entry, writes the eased value through the target's transform, then
 * drops the finished ones. Starting a tween leaves earlier ones on the same property in place, so
 * they all write each frame and the latest added wins.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"

namespace eng::tween {
namespace {

enum class Prop { WorldY, LocalY, LocalX, Scale };

struct Tween {
  Ref<GameObject> target;
  Prop prop;
  glm::vec3 from, to;
  // Negative means finished: step() sets -1 and erases such entries after its loop. add() clamps
  // to zero or more, so a new tween never starts out finished.
  float duration, elapsed = 0.0f;
  Ease ease;
};

std::vector<Tween>& tweens() {
  static std::vector<Tween> t;
  // The first tween adds the tween step to the frame and the registry to the process reset.
  static const bool wired = [] {
    engine().setStep(Engine::Step::Tweens, [] { step(deltaTime()); });
    registerProcessResetHook(resetForTests);
    return true;
  }();
  (void)wired;
  return t;
}

// Single-axis values fill all three components, so one vec3 formula serves every property; write()
// takes x back out.
glm::vec3 read(GameObject& go, Prop p) {
  auto& t = go.transform();
  switch (p) {
    case Prop::WorldY: return glm::vec3(t.position().y);
    case Prop::LocalY: return glm::vec3(t.localPosition().y);
    case Prop::LocalX: return glm::vec3(t.localPosition().x);
    case Prop::Scale: return t.localScale();
  }
  return {};
}

void write(GameObject& go, Prop p, const glm::vec3& v) {
  auto& t = go.transform();
  switch (p) {
    case Prop::WorldY: {
      // The position is read afresh, so changes made to the other axes during the tween survive.
      auto w = t.position();
      w.y = v.x;
      t.setPosition(w);
      break;
    }
    case Prop::LocalY: {
      auto l = t.localPosition();
      l.y = v.x;
      t.setLocalPosition(l);
      break;
    }
    case Prop::LocalX: {
      auto l = t.localPosition();
      l.x = v.x;
      t.setLocalPosition(l);
      break;
    }
    case Prop::Scale: t.setLocalScale(v); break;
  }
}

void add(GameObject& go, Prop p, const glm::vec3& to, float seconds, Ease ease) {
  tweens().push_back({Ref<GameObject>(&go), p, read(go, p), to, std::max(seconds, 0.0f), 0.0f, ease});
}

}  // namespace

float apply(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::Default:
    case Ease::Linear: return t;
  }
  return t;
}

void moveY(GameObject& go, float to, float s, Ease e) { add(go, Prop::WorldY, glm::vec3(to), s, e); }
void moveLocalY(GameObject& go, float to, float s, Ease e) { add(go, Prop::LocalY, glm::vec3(to), s, e); }
void moveLocalX(GameObject& go, float to, float s, Ease e) { add(go, Prop::LocalX, glm::vec3(to), s, e); }
void scale(GameObject& go, const glm::vec3& to, float s, Ease e) { add(go, Prop::Scale, to, s, e); }

void setLocalX(GameObject& go, float x) {
  auto& ts = tweens();
  // A local-X tween left in the list would overwrite the new value on the next step.
  ts.erase(std::remove_if(ts.begin(), ts.end(),
                          [&](const Tween& t) { return t.target.get() == &go && t.prop == Prop::LocalX; }),
           ts.end());
  write(go, Prop::LocalX, glm::vec3(x));
}

void cancel(GameObject& go) {
  auto& ts = tweens();
  ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Tween& t) { return t.target.get() == &go; }), ts.end());
}

// Includes tweens whose target has gone, until the next step drops them.
int running() { return static_cast<int>(tweens().size()); }

void step(float dt) {
  auto& ts = tweens();
  // Index loop: a write can't add tweens, but keep it robust.
  for (size_t i = 0; i < ts.size(); ++i) {
    Tween& t = ts[i];
    GameObject* go = t.target.get();
    if (!go || go->destroyed()) {
      t.duration = -1.0f;
      continue;
    }
    t.elapsed += dt;
    // A zero duration finishes on its first step without dividing by zero. k may pass 1 (0.52 s of
    // 0.5 s gives 1.04), but apply() clamps it, so the last write doesn't overshoot.
    float k = t.duration <= 0.0f ? 1.0f : t.elapsed / t.duration;
    float e = apply(t.ease, k);
    write(*go, t.prop, t.from + (t.to - t.from) * e);
    if (k >= 1.0f) t.duration = -1.0f;
  }
  ts.erase(std::remove_if(ts.begin(), ts.end(), [](const Tween& t) { return t.duration < 0.0f; }), ts.end());
}

void resetForTests() { tweens().clear(); }

}  // namespace eng::tween
