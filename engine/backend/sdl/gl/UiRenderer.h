#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/RenderContext.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "engine/ui/UiRect.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace eng::gl {

// The interface pass, over the 3D picture: every widget with a UiRect in hierarchy order
// (later is on top), group opacity multiplied down the tree, button looks, text through
// SDL_ttf at the exact pixel size, and the caret of a focused input field.
class UiRenderer {
 public:
  bool init(RenderContext& ctx);
  void release();
  // `mouse`: where a hovering mouse is (pixels, y up), none for touch or a held button.
  void draw(RenderContext& ctx, std::optional<glm::vec2> mouse);

 private:
  struct Widget {
    GameObject* go;
    ScreenRect rect;
    float alpha;
  };
  void collect(GameObject& go, float alpha, std::vector<Widget>& out);
  void drawImage(RenderContext& ctx, const Widget& w, const Image& img, const glm::vec4& tint);
  void drawText(RenderContext& ctx, const Widget& w, const Text& txt, const glm::vec4& tint, bool caret);
  void quad(const ScreenRect& r, const glm::vec4& color, GLuint tex, float radius = 0.0f, float softness = 1.0f,
            float sheen = 0.0f, glm::vec4 uv = {0, 0, 1, 1});

  struct Uniforms {
    GLint rect, screen, uv, color, tex, radius, softness, sheen;
  };
  Shader shader_, plain_, solid_;
  Uniforms u_{}, pu_{}, su_{};
  Shader* bound_ = nullptr;
  GLuint vao_ = 0, vbo_ = 0;
  RenderContext* ctx_ = nullptr;
};

}  // namespace eng::gl
