#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

// An interface button: click listeners run on a press and release on the button.
class Button final : public ComponentOf<Button> {
 public:
  bool interactable = true;
  // Looks: the renderer darkens a pressed button and lightens a hovered one.
  bool pressed = false;
  bool hovered = false;

  void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void removeAllListeners() { listeners_.clear(); }
  void click();  // runs the listeners as a real click would

  void onPointerDown() override { pressed = true; }
  void onPointerUp() override { pressed = false; }
  void onPointerClick() override { click(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
