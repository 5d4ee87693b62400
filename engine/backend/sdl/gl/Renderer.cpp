#include "engine/backend/sdl/gl/Renderer.h"

#include <vector>

#include <stb/stb_image_write.h>

namespace eng::gl {

namespace {
int nextGeneration() {
  static int g = 0;
  return ++g;
}
}  // namespace

Renderer::~Renderer() { release(); }

bool Renderer::init(GlFlavour flavour) {
  release();
  ctx_.flavour = flavour;
  ctx_.textures.begin(nextGeneration());
  ctx_.texts.begin();
  ready_ = scene_.init(ctx_) && ui_.init(ctx_);
  if (!ready_) release();
  return ready_;
}

void Renderer::release() {
  // Every part frees only what it holds, so this is safe twice and after a failed init.
  scene_.release();
  ui_.release();
  ctx_.texts.release();
  ctx_.textures.release();
  ready_ = false;
}

void Renderer::render(int width, int height, float time, std::optional<glm::vec2> mouse) {
  if (!ready_) return;
  ctx_.width = width;
  ctx_.height = height;
  ctx_.time = time;
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene_.draw(ctx_);
  glClear(GL_DEPTH_BUFFER_BIT);
  ui_.draw(ctx_, mouse);
  ctx_.texts.endFrame();
  if (++frames_ % 120 == 0) ctx_.textures.sweep();
}

bool saveScreenshot(const std::string& path, int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // what blending left in alpha is no part of the picture
  // GL reads the bottom row first.
  stbi_flip_vertically_on_write(1);
  bool ok = stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4) != 0;
  stbi_flip_vertically_on_write(0);
  return ok;
}

}  // namespace eng::gl
