/*
 * Plays a recorded game back through the engine and judges whether it runs the same way. start()
 * installs the player as the tap of both engine and input. frameStarting then sets each frame's
 * time and screen size and feeds its recorded events, and frameEnded restores the window's size
 * and compares the state digest with the recorded checks. Meanwhile the tap methods keep live
 * events from the game.
 */
#include "engine/input/ReplayPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void ReplayPlayer::start(Replay replay, Digest digest, std::function<std::string()> atEnd, Live live) {
  // Releases a replay still playing, which also puts the speed back to 1, so call setSpeed after
  // start().
  stop();
  r_ = std::move(replay);
  digest_ = std::move(digest);
  atEnd_ = std::move(atEnd);
  live_ = std::move(live);
  verdict_ = Verdict();
  playing_ = true;
  ended_ = false;
  frames_ = 0;
  nextEvent_ = nextCheck_ = 0;
  last_ = 0;
  width_ = r_.screenWidth;
  height_ = r_.screenHeight;
  engine().tap = this;
  input().setTap(this);
}

void ReplayPlayer::stop() {
  auto& e = engine();
  // Each tap is removed only if it is still this player, so another one installed since then
  // stays.
  if (e.tap == this) e.tap = nullptr;
  if (input().tap() == this) input().setTap(nullptr);
  if (playing_) e.framesPerStep = 1;
  playing_ = false;
}

void ReplayPlayer::setSpeed(int n) { engine().framesPerStep = n < 0 ? 0 : n; }
int ReplayPlayer::speed() const { return engine().framesPerStep; }

void ReplayPlayer::differs(int frame, std::string why) {
  // Only the first verdict counts; later differences are mostly its consequences.
  if (verdict_.done) return;
  verdict_.done = true;
  verdict_.same = false;
  verdict_.frame = frame;
  verdict_.why = std::move(why);
  if (onVerdict) onVerdict(verdict_);
}

void ReplayPlayer::frameStarting(float& dt) {
  auto& e = engine();
  // frameEnded gets this number back as frames_ - 1, so the two calls must come in pairs.
  const int f = frames_++;
  if (f == 0) {
    e.random().restore(r_.random);
    input().restoreHeld(r_.heldAtStart);
  }
  // Past the recording (the game's last second before it leaves) the last frame time holds.
  if (!r_.frameTimes.empty()) dt = r_.frameTimes[static_cast<size_t>(std::min(f, r_.frames() - 1))];
  // While this is set, the tap methods let events through; without it the player would swallow its
  // own.
  feeding_ = true;
  // Needs events sorted by frame: one with an earlier frame than f would never match and would
  // block all after it.
  for (; !ended_ && nextEvent_ < r_.events.size() && r_.events[nextEvent_].frame == f; ++nextEvent_) {
    const ReplayEvent& ev = r_.events[nextEvent_];
    auto& in = input();
    using K = ReplayEvent::Kind;
    switch (ev.kind) {
      case K::KeyDown: in.queueKey(ev.key, true); break;
      case K::KeyUp: in.queueKey(ev.key, false); break;
      case K::KeyRepeat: in.queueKeyRepeat(ev.key); break;
      case K::PointerDown: in.queuePointer(0, {ev.x, ev.y}); break;
      case K::PointerMove: in.queuePointer(1, {ev.x, ev.y}); break;
      case K::PointerUp: in.queuePointer(2, {ev.x, ev.y}); break;
      case K::Text: in.queueText(std::string(r_.textOf(ev))); break;
      case K::Click:
        if (GameObject* go = find(std::string(r_.textOf(ev)))) e.clickObject(*go);
        break;
      case K::AppPause: e.appPause(true); break;
      case K::AppResume: e.appPause(false); break;
      case K::Screen:
        // Kept for the following frames too, until the next Screen event.
        width_ = static_cast<int>(ev.x);
        height_ = static_cast<int>(ev.y);
        break;
      case K::Game:
        if (onNote) onNote(r_.textOf(ev));
        break;
      case K::Count: break;
    }
  }
  feeding_ = false;
  // The game sees the recorded screen during its frame, whatever the window is now; the
  // picture is drawn for the window again after it.
  liveWidth_ = e.screenWidth;
  liveHeight_ = e.screenHeight;
  e.screenWidth = width_;
  e.screenHeight = height_;
}

void ReplayPlayer::frameEnded() {
  engine().screenWidth = liveWidth_;
  engine().screenHeight = liveHeight_;
  const int f = frames_ - 1;
  if (ended_ || verdict_.done || f >= r_.frames()) return;
  const uint32_t d = digest_ ? digest_() : 0;
  // Frame 0 always counts as changed. Digests 0x105, 0x105, 0x209 thus need checks at frames 0 and
  // 2, with low bytes 0x05 and 0x09.
  const bool changed = f == 0 || d != last_;
  last_ = d;
  const bool expected = nextCheck_ < r_.checks.size() && r_.checks[nextCheck_].frame == f;
  if (expected) {
    const uint8_t want = r_.checks[nextCheck_++].digest;
    if (!changed) return differs(f, "the state did not change where the recording's did");
    if (want != static_cast<uint8_t>(d & 0xffu)) return differs(f, "the state differs from the recording's");
  } else if (changed) {
    return differs(f, "the state changed where the recording's did not");
  }
  // The game's result is asked for only after the last recorded frame has matched.
  if (f + 1 < r_.frames()) return;
  const std::string why = atEnd_ ? atEnd_() : std::string();
  if (!why.empty()) return differs(f, why);
  verdict_.done = true;
  verdict_.same = true;
  if (onVerdict) onVerdict(verdict_);
}

void ReplayPlayer::sceneChanging() {
  // The handler runs last, with the taps already off, so it can start another replay; the copy
  // stays valid if it replaces onSceneChange.
  auto then = onSceneChange;
  stop();
  if (then) then();
}

bool ReplayPlayer::appPause(bool paused) {
  if (feeding_) return true;
  if (live_.appPause) live_.appPause(paused);
  return false;
}

bool ReplayPlayer::click(GameObject& go) {
  if (feeding_) return true;
  if (live_.click) live_.click(go);
  return false;
}

bool ReplayPlayer::key(Key k, bool down) {
  if (feeding_) return true;
  // Only presses reach the live callback; live releases are dropped, as are live repeats and text
  // below.
  if (down && live_.keyDown) live_.keyDown(k);
  return false;
}

bool ReplayPlayer::keyRepeat(Key) { return feeding_; }

bool ReplayPlayer::pointer(int phase, glm::vec2 pos) {
  if (feeding_) return true;
  if (live_.pointer) live_.pointer(phase, pos);
  return false;
}

bool ReplayPlayer::text(const std::string&) { return feeding_; }

}  // namespace eng
