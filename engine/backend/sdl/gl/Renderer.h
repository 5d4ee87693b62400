#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/SceneRenderer.h"
#include "engine/backend/sdl/gl/UiRenderer.h"

namespace eng::gl {

// Draws the current scene: backdrop and 3D objects, then the interface. Everything on the
// GPU is made from CPU-side data, so after a lost context `init` builds it all again.
class Renderer {
 public:
  ~Renderer();
  // Needs a current context. False (with a log line) when a shader does not build.
  bool init(GlFlavour flavour);
  void release();
  bool ready() const { return ready_; }
  void render(int width, int height, float time, std::optional<glm::vec2> mouse);

 private:
  RenderContext ctx_;
  SceneRenderer scene_;
  UiRenderer ui_;
  bool ready_ = false;
  int frames_ = 0;
};

// Writes the drawable as an opaque PNG; false when the file can't be written.
bool saveScreenshot(const std::string& path, int width, int height);

}  // namespace eng::gl
