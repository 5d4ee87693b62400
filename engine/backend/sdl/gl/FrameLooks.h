#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/Gl.h"

namespace eng::gl {

// For the kept path's frames drawn in parts (see KeptScene): how each item over the board
// layer is drawn, in this frame and the last, matched by component. Where one is new, gone or
// drawn otherwise, the frame differs from the last: where it is and where it was. A rectangle
// drawn again draws every item reaching into it, so an item that stands as it stood needs no
// damage of its own, even where a changed one passes over it; the depth order of translucent
// items follows from their poses, so it changes only with a changed item.
class FrameLooks {
 public:
  // Everything an item's pixels follow from (the view aside, which is the layer's too).
  struct Look {
    const void* who = nullptr;  // its component
    bool always = false;        // drawn otherwise every frame (particles)
    bool transparent = false;
    glm::mat4 model{1.0f};
    glm::vec4 color{0.0f};
    float emission = 0.0f;
    const void* mesh = nullptr;
    GLuint tex = 0;
    uint32_t serial = 0;  // the upload `tex` holds
    std::string text;     // a label's
    float height = 0.0f;
    PixelRect rect;
    bool sameAs(const Look& o) const;
  };
  // A new frame: the last one's looks are kept, this one's are none until filled.
  void next();
  // This frame's looks, `count` of them, each as a new one, to be filled.
  std::vector<Look>& fill(size_t count);
  // Where this frame's looks differ from the last frame's, appended to `damage`.
  void diff(std::vector<PixelRect>& damage);

 private:
  std::vector<Look> looks_, last_;
};

}  // namespace eng::gl
