#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/FrameTap.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"

namespace eng {

// Records a game as it is played: attached to the frame and to input, it notes each frame's
// time, every event at the frame it takes effect in, and the frames whose state digest
// changed. Room for a long game is made up front, so a frame of play never allocates.
class ReplayRecorder : public FrameTap, public InputTap {
 public:
  using Digest = std::function<uint32_t()>;
  using Done = std::function<void(Replay&&)>;

  // Attaches to the engine and input; the generator and the held input are taken as they
  // stand at the first frame. `digest` sums up the game's state after each frame.
  void start(Digest digest, Done done);
  // Ends the recording after the frame under way (its digest included) and hands it on.
  void finishAfterThisFrame() { finishing_ = true; }
  // Detaches and forgets the game (one that ends without finishing is not kept).
  void stop();
  bool recording() const { return recording_; }
  // Something from outside the input that the game plays back itself (see ReplayPlayer):
  // it takes effect in the frame under way, or in the next one between frames.
  void note(std::string_view text);
  Replay& replay() { return r_; }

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
  void add(ReplayEvent::Kind kind, Key key = Key::Up, glm::vec2 p = {}, std::string_view text = {});

  Replay r_;
  Digest digest_;
  Done done_;
  bool recording_ = false, finishing_ = false;
  bool pointerHeld_ = false;
  bool inFrame_ = false;
  int frames_ = 0;  // frames begun
  int width_ = 0, height_ = 0;  // the screen as last recorded
  uint32_t last_ = 0;
};

}  // namespace eng
