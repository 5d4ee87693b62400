#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/FrameTap.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"

namespace eng {

// Plays a recorded game back: each frame takes its recorded time and events, and its state
// digest is held against the recorded trail. The player's own input (keys, pointer, clicks,
// pause notices) never reaches the game; it goes to `Live`, which steers the playback.
class ReplayPlayer : public FrameTap, public InputTap {
 public:
  using Digest = std::function<uint32_t()>;
  struct Live {
    std::function<void(Key)> keyDown;
    std::function<void(int phase, glm::vec2 pos)> pointer;  // 0 down, 1 move, 2 up
    std::function<void(GameObject&)> click;
    std::function<void(bool paused)> appPause;
  };
  // How the game played back against the recording.
  struct Verdict {
    bool done = false;
    bool same = false;
    int frame = -1;   // the first frame whose state differs (when not the same)
    std::string why;
  };

  // Attaches to the engine and input. `atEnd` runs after the last recorded frame and returns
  // "" when the game ended as recorded, or what differs.
  void start(Replay replay, Digest digest, std::function<std::string()> atEnd, Live live);
  void stop();
  // Feeds and checks no more, but still keeps the player's input from the game (while the
  // game scene fades out).
  void finish() { ended_ = true; }
  // Called (once the player has detached) when a scene replaces the one played back.
  std::function<void()> onSceneChange;
  // Plays back what the game noted itself (ReplayRecorder::note), at the start of its frame.
  std::function<void(std::string_view)> onNote;
  bool playing() const { return playing_; }
  const Replay& replay() const { return r_; }
  int frame() const { return frames_; }  // frames played
  const Verdict& verdict() const { return verdict_; }
  // Called once when the verdict is reached.
  std::function<void(const Verdict&)> onVerdict;
  // Frames a step of the backend runs: 0 holds the playback, 2 and 4 play faster.
  void setSpeed(int framesPerStep);
  int speed() const;

  void frameStarting(float& dt) override;
  void frameEnded() override;
  void sceneChanging() override;
  bool appPause(bool paused) override;
  bool click(GameObject& go) override;
  bool key(Key k, bool down) override;
  bool keyRepeat(Key k) override;
  bool pointer(int phase, glm::vec2 pos) override;
  bool text(const std::string& utf8) override;

 private:
  void differs(int frame, std::string why);

  Replay r_;
  Digest digest_;
  std::function<std::string()> atEnd_;
  Live live_;
  Verdict verdict_;
  bool playing_ = false, feeding_ = false, ended_ = false;
  int frames_ = 0;
  size_t nextEvent_ = 0, nextCheck_ = 0;
  uint32_t last_ = 0;
  int width_ = 0, height_ = 0;          // the recorded screen
  int liveWidth_ = 0, liveHeight_ = 0;  // the window's, put back between frames
};

}  // namespace eng
