/*
 * Turns raw events into the state one frame sees. The queue functions append to a single queue
 * once the tap, if set, has let the event pass; beginFrame clears the last frame's edges, applies
 * the queue in order and empties it. The first call of input() hooks beginFrame and
 * dispatchPointerEvents into the engine's frame.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/PointerEvents.h"

namespace eng {

Input& input() {
  static Input in;
  // Runs once. Nothing here may call input() straight away, since re-entering a static's
  // initialisation is undefined behaviour.
  static const bool wired = [] {
    auto& e = engine();
    e.setStep(Engine::Step::Input, [] { input().beginFrame(); });
    e.setStep(Engine::Step::Pointer, dispatchPointerEvents);
    registerProcessResetHook([] { input().reset(); });
    return true;
  }();
  (void)wired;
  return in;
}

void Input::queueKey(Key k, bool down) {
  if (tap_ && !tap_->key(k, down)) return;
  queue_.push_back({0, k, down, 0, {}, {}});
}
void Input::queuePointer(int phase, glm::vec2 pos) {
  if (tap_ && !tap_->pointer(phase, pos)) return;
  queue_.push_back({1, Key::Up, false, phase, pos, {}});
}
void Input::queueText(const std::string& utf8) {
  if (tap_ && !tap_->text(utf8)) return;
  queue_.push_back({2, Key::Up, false, 0, {}, utf8});
}
void Input::queueKeyRepeat(Key k) {
  if (tap_ && !tap_->keyRepeat(k)) return;
  queue_.push_back({3, k, true, 0, {}, {}});
}

HeldInput Input::held() const {
  HeldInput h;
  // Left (2) and Space (4) held give 1 << 2 | 1 << 4 = 20.
  for (size_t i = 0; i < held_.size(); ++i)
    if (held_[i]) h.keys |= 1u << i;
  h.pointer = pHeld_;
  h.position = pPos_;
  return h;
}

void Input::restoreHeld(const HeldInput& h) {
  for (size_t i = 0; i < held_.size(); ++i) held_[i] = (h.keys >> i) & 1u;
  pHeld_ = h.pointer;
  pPos_ = h.position;
}

void Input::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  pDown_ = pUp_ = false;
  text_.clear();
  edits_.clear();
  for (auto& e : queue_) {
    if (e.kind == 0) {
      auto i = idx(e.key);
      if (e.down && !held_[i] && e.key == Key::Backspace) edits_.push_back({TextEdit::Kind::Erase, {}});
      if (e.down && !held_[i]) down_[i] = true;
      if (!e.down && held_[i]) up_[i] = true;
      // Set last, because the edge tests above need the state before this event. A press and
      // release queued in one frame leave down_ and up_ both true and held_ false.
      held_[i] = e.down;
    } else if (e.kind == 1) {
      pPos_ = e.pos;
      if (e.phase == 0 && !pHeld_) {
        pDown_ = true;
        pHeld_ = true;
      } else if (e.phase == 2 && pHeld_) {
        pUp_ = true;
        pHeld_ = false;
      }
    } else if (e.kind == 2) {
      text_ += e.text;
      if (!e.text.empty()) edits_.push_back({TextEdit::Kind::Insert, e.text});
    } else if (e.key == Key::Backspace && held_[idx(e.key)]) {
      edits_.push_back({TextEdit::Kind::Erase, {}});
    }
  }
  queue_.clear();
}

// Drops the tap and any queued events too.
void Input::reset() { *this = Input(); }

}  // namespace eng
