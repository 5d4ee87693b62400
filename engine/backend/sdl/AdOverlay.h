#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/backend/sdl/gl/Shader.h"
#include "engine/backend/sdl/gl/TextCache.h"
#include "engine/backend/sdl/gl/VertexArray.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/ui/UiRect.h"

namespace eng::sdl {

// The desktop advert network's screen: a full-screen advert over the game with generated
// art, a countdown to the reward, a progress bar and, once it may be closed, a close button
// (Escape, the phone's back key, closes too). While it is up the window holds the game:
// no frames, no sound, and the input goes to the advert alone.
class AdOverlay : public AdScreen {
 public:
  void present(const Advert& ad, std::function<void(bool watchedToEnd)> closed) override;
  bool active() const { return ad_.has_value(); }
  bool closable() const { return ad_ && elapsed_ >= ad_->closableAfter; }
  bool watched() const { return ad_ && elapsed_ >= ad_->seconds; }

  // True when the event is the advert's (all input is while it is up).
  bool handle(const SDL_Event& ev, SDL_Window* window);
  void advance(double seconds);

  bool init(gl::GlFlavour flavour);  // GL objects are made at the first draw, with a context current
  void release();
  // Over the whole window (the default framebuffer), in place of the game's picture.
  void draw(gl::TextCache& texts, int width, int height);

  // Where the close button sits, in drawable pixels with the origin bottom-left.
  static ScreenRect closeButton(int width, int height);
  // The line over the advert `elapsed` seconds in: the countdown to the reward (or, for an
  // advert that pays nothing, to its end), then what was earned (or that it is over).
  static std::string countdown(const Advert& ad, double elapsed);
  // Where the last frame's texts were drawn, in the same pixels.
  const std::vector<ScreenRect>& drawnTexts() const { return drawnTexts_; }

 private:
  bool build();
  void close();
  void press(glm::vec2 px, bool down, int width, int height);
  void quad(const ScreenRect& r, const glm::vec4& color, int mode, GLuint tex = 0, float radius = 0.0f);
  // Centred at (cx, cy), one line, at `px` or smaller until it is at most `maxWidth` wide.
  void text(gl::TextCache& texts, const std::string& s, int px, bool bold, float cx, float cy, const glm::vec4& color,
            float maxWidth);

  std::optional<Advert> ad_;
  std::function<void(bool)> closed_;
  double elapsed_ = 0.0;
  bool pressedClose_ = false;
  std::vector<ScreenRect> drawnTexts_;

  gl::GlFlavour flavour_{};
  bool buildFailed_ = false;
  gl::Shader shader_;
  gl::VertexArray quad_;
  GLint uRect_ = -1, uScreen_ = -1, uColor_ = -1, uMode_ = -1, uTime_ = -1, uA_ = -1, uB_ = -1, uRadius_ = -1, uTex_ = -1;
  int width_ = 1, height_ = 1;
};

}  // namespace eng::sdl
