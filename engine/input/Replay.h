#pragma once
// A recorded game: where the random generator stood, what the screen and the input held at
// the start, every frame's time, every event at its frame, a trail of state digests, and the
// game's own notes (its preferences at the start, its result).
//
// File: the 4 bytes "VRPL", a version byte (kVersion), then the rest compressed with zlib
// (see Replay.cpp for the layout). Anything that does not read back whole is refused.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Input.h"

namespace eng {

struct ReplayEvent {
  enum class Kind : uint8_t {
    KeyDown, KeyUp, KeyRepeat,            // key
    PointerDown, PointerMove, PointerUp,  // x, y: pixels, origin bottom-left
    Text,                                 // typed text
    Click,                                // a click on the object of that name
    AppPause, AppResume,
    Screen,                               // the screen became x by y pixels
    Game,                                 // something from outside the game's input that
                                          // the game itself notes and plays back (a text)
    Count
  };
  int32_t frame = 0;  // counted from the game's first frame
  Kind kind = Kind::KeyDown;
  Key key = Key::Up;
  float x = 0.0f, y = 0.0f;
  uint32_t textAt = 0, textLength = 0;  // Text, Click: a span of Replay::texts
};

// The low byte of the state digest of a frame whose digest differs from the frame before.
struct ReplayCheck {
  int32_t frame = 0;
  uint8_t digest = 0;
};

struct Replay {
  static constexpr uint8_t kVersion = 1;
  // Far beyond the longest game: a bigger file is refused unread, by every reader.
  static constexpr size_t kMaxFileBytes = size_t{8} << 20;

  Random::State random;
  int screenWidth = 0, screenHeight = 0;
  HeldInput heldAtStart;
  std::map<std::string, std::string> notes;  // the game's own, by name
  std::vector<float> frameTimes;             // frame f's time is frameTimes[f]
  std::vector<ReplayEvent> events;           // by frame, in the order they came
  std::string texts;
  std::vector<ReplayCheck> checks;

  int frames() const { return static_cast<int>(frameTimes.size()); }
  std::string_view textOf(const ReplayEvent& e) const;
  std::string note(const std::string& name, const std::string& def = "") const;
};

std::string encodeReplay(const Replay& r);
// False, with a plain reason, for anything but a whole file of a known version.
bool decodeReplay(std::string_view bytes, Replay& out, std::string& error);

}  // namespace eng
