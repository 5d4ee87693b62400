/*
 * Finds what changed between two frames by comparing their lists of looks: each frame calls
 * next(), then fill(), then diff().
 */
#include "engine/backend/sdl/gl/FrameLooks.h"

#include "engine/backend/sdl/gl/ByWho.h"

namespace eng::gl {

bool FrameLooks::Look::sameAs(const Look& o) const {
  // A look with `always` set equals nothing, not even its own copy, so it counts as changed in
  // every frame.
  return who == o.who && !always && !o.always && transparent == o.transparent && model == o.model && color == o.color &&
         emission == o.emission && mesh == o.mesh && tex == o.tex && serial == o.serial && height == o.height &&
         rect.x0 == o.rect.x0 && rect.y0 == o.rect.y0 && rect.x1 == o.rect.x1 && rect.y1 == o.rect.y1 && text == o.text;
}

void FrameLooks::next() {
  std::swap(looks_, last_);
  looks_.clear();
}

std::vector<FrameLooks::Look>& FrameLooks::fill(size_t count) {
  // Resized, not made again: each look's storage (a label's text) is reused.
  looks_.resize(count);
  for (Look& l : looks_) {
    l.who = nullptr;
    l.always = false;
    l.transparent = false;
    l.mesh = nullptr;
    l.tex = 0;
    l.serial = 0;
    l.height = 0.0f;
    l.emission = 0.0f;
    l.text.clear();
  }
  return looks_;
}

void FrameLooks::diff(std::vector<PixelRect>& damage) {
  // Sorting here also serves the next frame, which gets this list as `last_` already in order.
  sortByWho(looks_);
  diffByWho(
      looks_, last_, [](const Look& a, const Look& b) { return a.sameAs(b); }, [&damage](const Look& l) { damage.push_back(l.rect); });
}

}  // namespace eng::gl
