#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class Key { Up, Down, Left, Right, Space, Escape, Return, Backspace, Count };

// One edit of a focused text field, in the order the player made them: typed text, or a
// Backspace (each press and each key repeat of a held Backspace).
struct TextEdit {
  enum class Kind { Insert, Erase };
  Kind kind = Kind::Insert;
  std::string text;  // Insert only (UTF-8)
};

// Watches, or stands in for, the events the backends and scripts queue: a replay records
// them, or keeps them from a game it plays back. False keeps the event from the game.
class InputTap {
 public:
  virtual ~InputTap() = default;
  virtual bool key(Key k, bool down) { return true; }
  virtual bool keyRepeat(Key k) { return true; }
  virtual bool pointer(int phase, glm::vec2 pos) { return true; }
  virtual bool text(const std::string& utf8) { return true; }
};

// What input holds from one frame to the next: the keys and the pointer held down.
struct HeldInput {
  uint32_t keys = 0;  // bit k: Key k held
  bool pointer = false;
  glm::vec2 position{0.0f};
};

// Keys and the primary pointer (mouse button or first finger) as seen by this frame.
// Backends queue raw events; the engine applies them at the start of a frame.
class Input {
 public:
  bool keyDown(Key k) const { return down_[idx(k)]; }
  bool key(Key k) const { return held_[idx(k)]; }
  bool keyUp(Key k) const { return up_[idx(k)]; }

  bool pointerDown() const { return pDown_; }
  bool pointerHeld() const { return pHeld_; }
  bool pointerUp() const { return pUp_; }
  // Screen pixels, origin bottom-left, y up.
  glm::vec2 pointerPosition() const { return pPos_; }
  // Text typed this frame (UTF-8), for the focused input field.
  const std::string& textTyped() const { return text_; }
  // This frame's text edits in the order they happened.
  const std::vector<TextEdit>& textEdits() const { return edits_; }

  // ---- fed by backends ----
  void queueKey(Key k, bool down);
  void queuePointer(int phase /*0 down, 1 move, 2 up*/, glm::vec2 pos);
  void queueText(const std::string& utf8);
  // The system repeating a held key: no new press, but a held Backspace erases again.
  void queueKeyRepeat(Key k);
  // Applies the queued events; the engine calls it at the start of a frame.
  void beginFrame();
  void reset();

  void setTap(InputTap* t) { tap_ = t; }
  InputTap* tap() const { return tap_; }
  HeldInput held() const;
  void restoreHeld(const HeldInput& h);

 private:
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  struct Ev {
    int kind;  // 0 key, 1 pointer, 2 text, 3 key repeat
    Key key;
    bool down;
    int phase;
    glm::vec2 pos;
    std::string text;
  };
  std::vector<Ev> queue_;
  std::array<bool, static_cast<size_t>(Key::Count)> down_{}, held_{}, up_{};
  bool pDown_ = false, pHeld_ = false, pUp_ = false;
  glm::vec2 pPos_{0.0f};
  std::string text_;
  std::vector<TextEdit> edits_;
  InputTap* tap_ = nullptr;
};

// The process's input. The first use adds the input and pointer steps to the engine's frame.
Input& input();

}  // namespace eng
