/*
 * Builds a Replay from a running game while attached as the tap of both the engine and the input.
 * Input calls append events stamped with `frames_`, the count of frames begun, so what arrives
 * between frames belongs to the next one. frameStarting stores the frame's time and opens it;
 * frameEnded closes it with a digest check and, when a finish was asked for, detaches and hands
 * the Replay on.
 */
#include "engine/input/ReplayRecorder.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {

namespace {
// Room for about half an hour at 60 frames a second; a longer game grows its buffers.
constexpr size_t kFrames = 60 * 60 * 30;
constexpr size_t kEvents = 16384;
constexpr size_t kChecks = 32768;
constexpr size_t kTexts = 4096;
}  // namespace

void ReplayRecorder::start(Digest digest, Done done) {
  // A recording still under way is dropped here, and its `done` is not called.
  stop();
  r_ = Replay();
  r_.frameTimes.reserve(kFrames);
  r_.events.reserve(kEvents);
  r_.checks.reserve(kChecks);
  r_.texts.reserve(kTexts);
  digest_ = std::move(digest);
  done_ = std::move(done);
  recording_ = true;
  finishing_ = false;
  frames_ = 0;
  last_ = 0;
  inFrame_ = false;
  // A pointer already down has no PointerDown in this recording; without this its moves would be
  // skipped.
  pointerHeld_ = input().held().pointer;
  engine().tap = this;
  input().setTap(this);
}

void ReplayRecorder::stop() {
  // Detaches only where this is still the tap, so one installed since then stays in place.
  if (engine().tap == this) engine().tap = nullptr;
  if (input().tap() == this) input().setTap(nullptr);
  recording_ = false;
  finishing_ = false;
}

void ReplayRecorder::add(ReplayEvent::Kind kind, Key key, glm::vec2 p, std::string_view text) {
  ReplayEvent e;
  e.frame = frames_;
  e.kind = kind;
  e.key = key;
  e.x = p.x;
  e.y = p.y;
  if (!text.empty()) {
    // All texts share one string and the event keeps its slice: with 10 bytes stored, "abc" gets
    // textAt 10 and textLength 3.
    e.textAt = static_cast<uint32_t>(r_.texts.size());
    e.textLength = static_cast<uint32_t>(text.size());
    r_.texts.append(text);
  }
  r_.events.push_back(e);
}

void ReplayRecorder::frameStarting(float& dt) {
  auto& e = engine();
  if (frames_ == 0) {
    r_.random = e.random().state();
    r_.heldAtStart = input().held();
    r_.screenWidth = e.screenWidth;
    r_.screenHeight = e.screenHeight;
    width_ = e.screenWidth;
    height_ = e.screenHeight;
  } else if (e.screenWidth != width_ || e.screenHeight != height_) {
    // A resized window: pointer positions and layout follow the new size from this frame.
    width_ = e.screenWidth;
    height_ = e.screenHeight;
    // Added before `frames_` goes up, so the event carries the index of the frame now starting.
    add(ReplayEvent::Kind::Screen, Key::Up, {static_cast<float>(width_), static_cast<float>(height_)});
  }
  r_.frameTimes.push_back(dt);
  ++frames_;
  inFrame_ = true;
}

void ReplayRecorder::note(std::string_view text) {
  if (!recording_) return;
  add(ReplayEvent::Kind::Game, Key::Up, {}, text);
  // Inside a frame `frames_` already counts it: in the first frame it is 1, and the note belongs
  // to frame 0.
  if (inFrame_) r_.events.back().frame = frames_ - 1;
}

void ReplayRecorder::frameEnded() {
  inFrame_ = false;
  const uint32_t d = digest_ ? digest_() : 0;
  // Digests 5, 5, 9 leave checks at frames 0 and 2. The whole digest decides whether there is a
  // check, but only its low byte is kept.
  if (frames_ == 1 || d != last_) r_.checks.push_back({frames_ - 1, static_cast<uint8_t>(d & 0xffu)});
  last_ = d;
  if (!finishing_) return;
  Done done = std::move(done_);
  stop();
  if (done) done(std::move(r_));
}

void ReplayRecorder::sceneChanging() { stop(); }

bool ReplayRecorder::appPause(bool paused) {
  add(paused ? ReplayEvent::Kind::AppPause : ReplayEvent::Kind::AppResume);
  return true;
}

bool ReplayRecorder::click(GameObject& go) {
  add(ReplayEvent::Kind::Click, Key::Up, {}, go.name);
  return true;
}

bool ReplayRecorder::key(Key k, bool down) {
  add(down ? ReplayEvent::Kind::KeyDown : ReplayEvent::Kind::KeyUp, k);
  return true;
}

bool ReplayRecorder::keyRepeat(Key k) {
  add(ReplayEvent::Kind::KeyRepeat, k);
  return true;
}

bool ReplayRecorder::pointer(int phase, glm::vec2 pos) {
  if (phase == 1) {
    // Only where a held pointer is matters: its press and release carry their own places.
    if (!pointerHeld_) return true;
    if (!r_.events.empty()) {
      ReplayEvent& last = r_.events.back();
      // Moves in a row within one frame collapse into the last position. Any other event between
      // them starts a new move, which keeps the order.
      if (last.kind == ReplayEvent::Kind::PointerMove && last.frame == frames_) {
        last.x = pos.x;
        last.y = pos.y;
        return true;
      }
    }
    add(ReplayEvent::Kind::PointerMove, Key::Up, pos);
    return true;
  }
  if (phase == 0) pointerHeld_ = true;
  if (phase == 2) pointerHeld_ = false;
  add(phase == 0 ? ReplayEvent::Kind::PointerDown : ReplayEvent::Kind::PointerUp, Key::Up, pos);
  return true;
}

bool ReplayRecorder::text(const std::string& utf8) {
  if (!utf8.empty()) add(ReplayEvent::Kind::Text, Key::Up, {}, utf8);
  return true;
}

}  // namespace eng
