#include "engine/backend/sdl/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/backend/sdl/gl/UiRenderer.h"
#include "engine/core/Log.h"

namespace eng::sdl {

namespace {


// 0: a rounded solid rectangle; 1: a text texture tinted; 2: the advert's picture, a slow
// gradient between its two colours with drifting rings and soft diagonal bands.
const char* kFs = R"(
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uRect;
uniform vec4 uColor;
uniform int uMode;
uniform float uTime;
uniform vec3 uA;
uniform vec3 uB;
uniform float uRadius;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  if (uMode == 1) {
    fragColor = texture(uTex, vUv) * uColor;
    return;
  }
  if (uMode == 2) {
    vec2 p = vLocal * vec2(uRect.z / uRect.w, 1.0);
    vec3 c = mix(uA, uB, clamp(vLocal.y + 0.15 * sin(vLocal.x * 5.0 + uTime * 0.7), 0.0, 1.0));
    float bands = 0.5 + 0.5 * sin((p.x + p.y) * 18.0 - uTime * 1.5);
    c *= 0.9 + 0.1 * bands;
    for (int i = 0; i < 4; ++i) {
      float fi = float(i);
      vec2 centre = vec2(0.5 * uRect.z / uRect.w + 0.3 * sin(uTime * (0.3 + 0.1 * fi) + fi * 1.7),
                         0.5 + 0.3 * cos(uTime * (0.25 + 0.07 * fi) + fi * 2.3));
      float d = length(p - centre);
      float r = 0.08 + 0.05 * fi;
      c += vec3(0.18) * (smoothstep(r, r - 0.01, d) - smoothstep(r - 0.025, r - 0.035, d));
    }
    fragColor = vec4(c, 1.0);
    return;
  }
  vec2 half_ = uRect.zw * 0.5;
  vec2 q = abs((vLocal - 0.5) * uRect.zw) - (half_ - uRadius);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
  fragColor = vec4(uColor.rgb, uColor.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// The advert's own words, in English and Turkish. Made-up products, one per showing: the
// advert is plainly a stand-in.
struct Words {
  // The count must match the modulo in draw() that picks one.
  const char* products[6];
  const char* tryIt;
  const char* rewardIn;    // "... N s"
  const char* rewardEarned;
  const char* endsIn;      // an advert that pays nothing: "... N s"
  const char* over;
  const char* closingEarnsNothing;
  const char* video;
  const char* interstitial;
  const char* test;
  const char* unit;
  const char* seconds;
};
// Filled by position: a new field needs its word at the same place in both tables, and since the
// fields are all plain strings the compiler won't notice two swapped ones.
const Words kEnglish{{"Moon Tea", "Cloud Socks", "Pixel Pets", "Starfruit Soda", "Quiet Kettle", "Paper Rockets"},
                     "Try it today!", "Reward in", "Reward earned:", "Advert ends in", "Advert over",
                     "Closing now earns nothing", "Rewarded video", "Advert", "test advert", "unit", "s"};
const Words kTurkish{{"Ay Çayı", "Bulut Çorap", "Piksel Dostlar", "Yıldız Meyvesi Gazozu", "Sessiz Çaydanlık", "Kâğıt Roketler"},
                     "Bugün deneyin!", "Ödüle", "Ödül kazanıldı:", "Reklamın bitmesine", "Reklam bitti",
                     "Şimdi kapatırsanız ödül yok", "Ödüllü video", "Reklam", "deneme reklamı", "birim", "sn"};

// The reward's kind in the advert's language (the account names it in English).
std::string rewardKind(const std::string& type, bool turkish) {
  // Only "coins" has a translation; another kind is shown as the advert names it.
  if (turkish && type == "coins") return "altın";
  return type;
}

glm::vec3 hue(float h) {
  h = h - std::floor(h);
  glm::vec3 k = glm::clamp(glm::abs(glm::mod(h * 6.0f + glm::vec3(0.0f, 4.0f, 2.0f), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
  return glm::mix(glm::vec3(0.35f), k, 0.75f);
}

std::string amountText(double a) {
  std::string s = std::to_string(a);
  // to_string writes six decimals: 2.5 comes as "2.500000" and is cut to "2.5"; 10 is cut to "10."
  // and then loses its point. The point stops the erasing before it reaches the zeros of the whole
  // number.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

void AdOverlay::present(const Advert& ad, std::function<void(bool)> closed) {
  if (active()) {
    // One advert at a time; a second one closes unseen.
    if (closed) closed(false);
    return;
  }
  ad_ = ad;
  closed_ = std::move(closed);
  elapsed_ = 0.0;
  pressedClose_ = false;
}

void AdOverlay::advance(double seconds) {
  // A negative step counts as zero, so the clock never runs back. It may run past the advert's
  // length; countdown() and draw() clamp the time left at zero.
  if (ad_) elapsed_ += std::max(seconds, 0.0);
}

void AdOverlay::close() {
  if (!ad_) return;
  // Taken while the advert is still set, since the reset below discards it.
  const bool toEnd = watched();
  // Moved out so that the callback runs last, on cleared state: it may present the next advert at
  // once without this close wiping it.
  auto fn = std::move(closed_);
  closed_ = nullptr;
  ad_.reset();
  // The next advert builds the screen's program again (from the program cache): it is not
  // kept through the game for the few seconds an advert shows.
  release();
  if (fn) fn(toEnd);  // closing early earns nothing
}

std::string AdOverlay::countdown(const Advert& ad, double elapsed) {
  const Words& say = ad.language == "tr" ? kTurkish : kEnglish;
  const bool pays = ad.reward.amount > 0.0;
  const double left = std::max(0.0, ad.seconds - elapsed);
  // Rounded up, so the count reaches zero only when the time is really over: 30 s with 0.5 s
  // elapsed shows 30, and the last 0.2 s still shows 1.
  if (left > 0.0)
    return std::string(pays ? say.rewardIn : say.endsIn) + " " + std::to_string(static_cast<int>(std::ceil(left))) + " " +
           say.seconds;
  if (!pays) return say.over;
  return std::string(say.rewardEarned) + " " + amountText(ad.reward.amount) + " " + rewardKind(ad.reward.type, ad.language == "tr");
}

ScreenRect AdOverlay::closeButton(int width, int height) {
  // The shorter side sets the size, but never below 48 pixels, so it stays easy to hit in a small
  // window. At 1080x1920 the side is 118.8 and the margin 43.2, which puts the corner at (918,
  // 1758).
  const float s = std::max(48.0f, 0.11f * static_cast<float>(std::min(width, height)));
  const float m = 0.04f * static_cast<float>(width);
  return {static_cast<float>(width) - s - m, static_cast<float>(height) - s - m, s, s};
}

void AdOverlay::press(glm::vec2 px, bool down, int width, int height) {
  // Press and release must both land on the button while closing is allowed. A press made before
  // the button appears therefore doesn't close the advert when it is let go afterwards.
  const bool on = closable() && closeButton(width, height).contains(px);
  if (down) {
    pressedClose_ = on;
  } else {
    if (pressedClose_ && on) close();
    pressedClose_ = false;
  }
}

bool AdOverlay::handle(const SDL_Event& ev, SDL_Window* window) {
  if (!active()) return false;
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL can also send a touch as a mouse event; the finger cases below handle it, so it is
      // swallowed here to keep one tap from counting twice.
      if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT) {
        const float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
        const float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
        // Mouse positions are in window units from the top left, which differ from pixels on a
        // high-density display. With a 540x960 window over 1080x1920 pixels, a click at (499, 50)
        // becomes (999, 1819), inside the close button. The half aims at the middle of the unit.
        glm::vec2 px{(static_cast<float>(ev.button.x) + 0.5f) * sx, static_cast<float>(dh) - (static_cast<float>(ev.button.y) + 0.5f) * sy};
        press(px, ev.type == SDL_MOUSEBUTTONDOWN, dw, dh);
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
      // Finger positions run from 0 to 1 across the window, so they scale straight to pixels.
      press({ev.tfinger.x * static_cast<float>(dw), (1.0f - ev.tfinger.y) * static_cast<float>(dh)}, ev.type == SDL_FINGERDOWN, dw, dh);
      return true;
    case SDL_KEYDOWN:
      if ((ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) && closable()) close();
      return true;
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERMOTION:
      return true;
    default:
      // Other events, such as window changes and quitting, stay with the caller even while an
      // advert shows.
      return false;
  }
}

bool AdOverlay::init(gl::GlFlavour flavour) {
  // Built when an advert shows and let go when it closes: a linked program costs a software
  // rasteriser about a megabyte.
  release();
  // Only remembered here; success says nothing yet about the shader, which build() compiles at the
  // first draw.
  flavour_ = flavour;
  return true;
}

bool AdOverlay::build() {
  if (shader_.id()) return true;
  // A failure sticks until release() clears it. draw() closes the advert on failure and so
  // releases, which lets the next advert try again.
  if (buildFailed_) return false;
  if (!shader_.build(flavour_, "advert", gl::kUiQuadVertexShader, kFs)) {
    log("the advert screen could not be set up (the advert closes unseen)");
    buildFailed_ = true;
    return false;
  }
  uRect_ = shader_.uniform("uRect");
  uScreen_ = shader_.uniform("uScreen");
  uColor_ = shader_.uniform("uColor");
  uMode_ = shader_.uniform("uMode");
  uTime_ = shader_.uniform("uTime");
  uA_ = shader_.uniform("uA");
  uB_ = shader_.uniform("uB");
  uRadius_ = shader_.uniform("uRadius");
  uTex_ = shader_.uniform("uTex");
  shader_.use();
  // Set once, as each text uses its whole texture; the program must be in use before a uniform can
  // be set.
  glUniform4f(shader_.uniform("uUv"), 0.0f, 0.0f, 1.0f, 1.0f);
  // The corners go round the unit square in turn, as the triangle fan in quad() needs.
  const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  quad_.create(corners, sizeof(corners), 0, {{2, 0}});
  return true;
}

void AdOverlay::release() {
  shader_.release();
  quad_.release();
  buildFailed_ = false;
}

// Relies on draw() having bound the program, the vertex array and texture unit 0. Modes 0 and 2
// don't sample the texture, so 0 will do for them.
void AdOverlay::quad(const ScreenRect& r, const glm::vec4& color, int mode, GLuint tex, float radius) {
  glUniform4f(uRect_, r.x, r.y, r.w, r.h);
  glUniform4f(uColor_, color.r, color.g, color.b, color.a);
  glUniform1i(uMode_, mode);
  glUniform1f(uRadius_, radius);
  glBindTexture(GL_TEXTURE_2D, tex);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void AdOverlay::text(gl::TextCache& texts, const std::string& s, int px, bool bold, float cx, float cy, const glm::vec4& color,
                     float maxWidth) {
  // Smaller until it fits on one line in its place (a long word in a narrow window).
  const gl::TextCache::Entry* e = nullptr;
  // Each try is an eighth smaller, rounded down: 54, 47, 41, 35 and so on. If even the last size
  // from 8 up is too wide, it is drawn anyway; a starting size below 8 draws nothing.
  for (int size = px; size >= 8; size = size * 7 / 8) {
    e = texts.get(s, size, bold, 0, TextAlign::Center);
    if (!e || static_cast<float>(e->w) <= maxWidth) break;
  }
  if (!e) return;
  // Whole pixel positions keep the glyph texture aligned with the screen, so filtering doesn't
  // blur it.
  const ScreenRect r{std::round(cx - static_cast<float>(e->w) * 0.5f), std::round(cy - static_cast<float>(e->h) * 0.5f),
                     static_cast<float>(e->w), static_cast<float>(e->h)};
  drawnTexts_.push_back(r);
  quad(r, color, 1, e->id);
}

void AdOverlay::draw(gl::TextCache& texts, int width, int height) {
  if (!ad_) return;
  if (!build()) {
    close();
    return;
  }
  // A zero size would divide by zero in the shader's aspect ratio.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  const float unit = std::min(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has factors of its own to keep the window opaque: the 0.45 shade over 1 gives 0.45 +
  // 0.55 = 1. With the colour factors it would fall to about 0.75, and a compositor could let the
  // desktop show through.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  shader_.use();
  glUniform1i(uTex_, 0);
  glUniform2f(uScreen_, w, h);
  glUniform1f(uTime_, static_cast<float>(elapsed_));
  // The seed fixes the look, so one advert keeps its colours and product in every frame. Seed 400
  // gives hue 40/360, and 400 / 7 = 57, 57 % 6 = 3 picks the fourth product.
  const float h0 = static_cast<float>(ad_->seed % 360u) / 360.0f;
  const glm::vec3 a = hue(h0), b = hue(h0 + 0.33f) * 0.55f;
  glUniform3f(uA_, a.r, a.g, a.b);
  glUniform3f(uB_, b.r, b.g, b.b);
  glBindVertexArray(quad_.vao);

  const glm::vec4 white{1.0f}, shade{0.0f, 0.0f, 0.0f, 0.45f};
  quad({0, 0, w, h}, white, 2);

  const Words& say = ad_->language == "tr" ? kTurkish : kEnglish;
  const bool pays = ad_->reward.amount > 0.0;
  drawnTexts_.clear();

  // What is advertised, in the middle.
  const char* product = say.products[(ad_->seed / 7u) % 6u];
  quad({w * 0.08f, h * 0.40f, w * 0.84f, h * 0.22f}, shade, 0, 0, unit * 0.05f);
  text(texts, product, static_cast<int>(unit * 0.09f), true, w * 0.5f, h * 0.535f, white, w * 0.78f);
  text(texts, say.tryIt, static_cast<int>(unit * 0.05f), false, w * 0.5f, h * 0.445f, white, w * 0.78f);

  // The countdown, top left beside the close button's corner: to the reward when watching
  // to the end pays, else to the end; then what was earned, or that it is over.
  const double left = std::max(0.0, ad_->seconds - elapsed_);
  const std::string count = countdown(*ad_, elapsed_);
  const ScreenRect c = closeButton(width_, height_);
  // Ends 3% of the width before the close button, whose place is kept free even while it is
  // hidden, so nothing shifts when it appears.
  const float boxX = w * 0.04f, boxW = c.x - w * 0.03f - boxX;
  quad({boxX, h - unit * 0.15f, boxW, unit * 0.11f}, shade, 0, 0, unit * 0.03f);
  text(texts, count, static_cast<int>(unit * 0.05f), true, boxX + boxW * 0.5f, h - unit * 0.095f, white, boxW - unit * 0.04f);
  text(texts, std::string(ad_->interstitial ? say.interstitial : say.video) + " · " + say.test + " · " + say.unit + " " + ad_->unitId,
       static_cast<int>(unit * 0.03f), false, w * 0.5f, unit * 0.12f, glm::vec4(1.0f, 1.0f, 1.0f, 0.8f), w * 0.92f);

  // Progress along the bottom.
  const float done = ad_->seconds > 0.0 ? static_cast<float>(std::min(1.0, elapsed_ / ad_->seconds)) : 1.0f;
  quad({0, 0, w, unit * 0.02f}, shade, 0);
  quad({0, 0, w * done, unit * 0.02f}, glm::vec4(1.0f, 0.85f, 0.3f, 1.0f), 0);

  // The same test and rectangle as in press(), so the button can be hit exactly when and where it
  // is drawn.
  if (closable()) {
    quad(c, glm::vec4(0.05f, 0.05f, 0.08f, 0.85f), 0, 0, c.w * 0.5f);
    text(texts, "X", static_cast<int>(c.h * 0.5f), true, c.x + c.w * 0.5f, c.y + c.h * 0.5f, white, c.w);
    if (left > 0.0 && pays)
      text(texts, say.closingEarnsNothing, static_cast<int>(unit * 0.035f), false, w * 0.5f, h - unit * 0.22f, white, w * 0.92f);
  }
  glBindVertexArray(0);
  texts.endFrame();
}

}  // namespace eng::sdl
