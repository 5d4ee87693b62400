#pragma once

namespace eng {

class GameObject;

// Watches, or stands in for, what reaches the frame from outside the game: the frame time,
// the app's pause notices and clicks on objects by name. Replays record and play back
// through it; at most one is attached at a time (Engine::tap).
class FrameTap {
 public:
  virtual ~FrameTap() = default;
  // At the start of a frame, before its input phase; may replace the frame time.
  virtual void frameStarting(float& dt) {}
  // After the frame's deferred destruction, before a scene load it asked for.
  virtual void frameEnded() {}
  // A scene is about to replace the current one.
  virtual void sceneChanging() {}
  // A pause notice or a click from outside; false keeps it from the game.
  virtual bool appPause(bool paused) { return true; }
  virtual bool click(GameObject& go) { return true; }
};

}  // namespace eng
