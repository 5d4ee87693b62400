// Drives the real window backend with SDL events and checks what the engine sees: keys,
// the primary pointer in pixels with y up (mouse and first finger), clicks on interface
// objects, text typed into a focused field, and the pause notice on focus changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "E2eScene.h"
#include "SdlEvents.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace {

using e2e::key;
using e2e::mouse;
using e2e::push;

// What the recorder saw, by engine frame number. The lists keep repeats and order, so a test that
// compares a whole list also fails on an extra event.
struct Seen {
  std::vector<int> leftDown, leftUp, backspace;
  std::vector<std::pair<int, glm::vec2>> pointerDown, pointerUp;
  std::vector<std::pair<int, bool>> pauses;
  std::vector<int> clicks;
  // Screen size as of the last update, for turning window points into expected pixels; 0 means the
  // recorder never ran.
  int width = 0, height = 0;
};
// Filled while the suite's one run lasts and read by the tests afterwards.
Seen seen;

class Recorder : public eng::ComponentOf<Recorder> {
 public:
  void update() override {
    auto& in = eng::input();
    int f = eng::engine().frameCount();
    if (in.keyDown(eng::Key::Left)) seen.leftDown.push_back(f);
    if (in.keyUp(eng::Key::Left)) seen.leftUp.push_back(f);
    if (in.keyDown(eng::Key::Backspace)) seen.backspace.push_back(f);
    if (in.pointerDown()) seen.pointerDown.push_back({f, in.pointerPosition()});
    if (in.pointerUp()) seen.pointerUp.push_back({f, in.pointerPosition()});
    seen.width = eng::engine().screenWidth;
    seen.height = eng::engine().screenHeight;
  }
  void onAppPause(bool p) override { seen.pauses.push_back({eng::engine().frameCount(), p}); }
};

// Reference rect of the button: centred at (300, 1500) of 1080x1920, i.e. window (150, 210).
void buildScene() {
  // With anchor and pivot at the bottom-left, the button covers x 200 to 400 and y 1400 to 1600. A
  // 540x960 window halves the reference size, so its centre is at 300 / 2 = 150 across and (1920 -
  // 1500) / 2 = 210 down.
  auto& root = eng::createObject("Root");
  root.addComponent<Recorder>();
  auto& b = eng::createObject("Button");
  auto& r = b.addComponent<eng::UiRect>();
  r.anchor = r.pivot = {0.0f, 0.0f};
  r.position = {200.0f, 1400.0f};
  r.size = {200.0f, 200.0f};
  b.addComponent<eng::Image>();
  b.addComponent<eng::Button>().addListener([] { seen.clicks.push_back(eng::engine().frameCount()); });

  auto& f = eng::createObject("Field");
  auto& fr = f.addComponent<eng::UiRect>();
  fr.anchor = fr.pivot = {0.5f, 0.0f};
  fr.position = {0.0f, 100.0f};
  fr.size = {600.0f, 120.0f};
  f.addComponent<eng::Text>();
  auto& field = f.addComponent<eng::InputField>();
  // Focused from the start, so the typed text needs no click on the field first.
  field.focused = true;
  field.setText("ad");
}

SDL_Event repeat(SDL_Event e) {
  e.key.repeat = 1;
  return e;
}
// Takes the window id from the current GL context, so it must be called while the run has its
// window open.
SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1, with y counted down from the top.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x, e.tfinger.y = y;
  return e;
}
SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

class WindowInput : public ::testing::Test {
 protected:
  // One scripted run serves the whole suite: the tests only compare what it left behind, so their
  // order does not matter. Changing a frame number or a point here changes what several of them
  // expect.
  static void SetUpTestSuite() {
    eng::resetProcessState();
    seen = {};
    eng::engine().registerScene("E2eInput", buildScene);
    eng::sdl::WindowOptions o;
    o.firstScene = "E2eInput";
    o.beforeFrame = [](int f) {
      switch (f) {
        case 1: push(key(SDL_KEYDOWN, SDLK_LEFT)); break;
        case 2:
          push(key(SDL_KEYUP, SDLK_LEFT));
          push(mouse(SDL_MOUSEBUTTONDOWN, 150, 210));
          break;
        // The pointer moves while pressed but stays on the button, at (320, 1490) in reference
        // units, so the release in frame 4 still clicks.
        case 3: push(mouse(SDL_MOUSEMOTION, 160, 215)); break;
        case 4: push(mouse(SDL_MOUSEBUTTONUP, 160, 215)); break;
        case 5: push(text("ğü")); break;
        case 6: push(key(SDL_KEYDOWN, SDLK_BACKSPACE)); break;
        case 7: push(window(SDL_WINDOWEVENT_FOCUS_LOST)); break;
        case 8: push(window(SDL_WINDOWEVENT_FOCUS_GAINED)); break;
        case 9:
          push(finger(SDL_FINGERDOWN, 0.25f, 0.75f, 7));
          push(finger(SDL_FINGERDOWN, 0.9f, 0.1f, 8));  // a second finger is not the pointer
          break;
        case 10:
          push(finger(SDL_FINGERUP, 0.9f, 0.1f, 8));
          push(finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
          break;
        // The button is pressed and released away from it: no click.
        case 11: push(mouse(SDL_MOUSEBUTTONDOWN, 150, 210)); break;
        case 12: push(mouse(SDL_MOUSEBUTTONUP, 400, 900)); break;
        // Backspace is still held: the system repeats it, then a letter comes.
        case 13:
          // Queue order matters: with "x" ahead of the two repeats the field would end as "ad",
          // not "ax".
          push(repeat(key(SDL_KEYDOWN, SDLK_BACKSPACE)));
          push(repeat(key(SDL_KEYDOWN, SDLK_BACKSPACE)));
          push(text("x"));
          break;
        case 14: eng::engine().quit(); break;
        default: break;
      }
    };
    rc_ = eng::sdl::run(o);
    // Copied before the teardown resets the engine, while the scene's objects can still be found.
    fieldText_ = eng::find("Field")->getComponent<eng::InputField>()->text;
  }
  static void TearDownTestSuite() { eng::resetProcessState(); }
  static inline int rc_ = -1;
  static inline std::string fieldText_;
};

TEST_F(WindowInput, RunEndsWhenTheGameQuits) { EXPECT_EQ(rc_, 0); }

TEST_F(WindowInput, KeysArriveOnTheirFrames) {
  EXPECT_EQ(seen.leftDown, std::vector<int>{1});
  EXPECT_EQ(seen.leftUp, std::vector<int>{2});
  EXPECT_EQ(seen.backspace, std::vector<int>{6});
}

TEST_F(WindowInput, PointerIsInDrawablePixelsWithYUp) {
  ASSERT_GT(seen.height, 0);
  // The script presses three times, in frames 2, 9 and 11; the first two are what the pointer
  // tests look at.
  ASSERT_GE(seen.pointerDown.size(), 2u);
  // Window pixel (150, 210) of a 960-high window: the middle of that pixel, counted from the bottom.
  EXPECT_EQ(seen.pointerDown[0].first, 2);
  EXPECT_FLOAT_EQ(seen.pointerDown[0].second.x, 150.5f * seen.width / 540.0f);
  // On a 1080x1920 drawable this is 1920 - 210.5 * 2 = 1499, and x is 150.5 * 2 = 301.
  EXPECT_FLOAT_EQ(seen.pointerDown[0].second.y, seen.height - 210.5f * seen.height / 960.0f);
  ASSERT_GE(seen.pointerUp.size(), 2u);
  EXPECT_EQ(seen.pointerUp[0].first, 4);
  EXPECT_FLOAT_EQ(seen.pointerUp[0].second.x, 160.5f * seen.width / 540.0f);
}

TEST_F(WindowInput, FirstFingerIsThePointer) {
  ASSERT_GE(seen.pointerDown.size(), 2u);
  EXPECT_EQ(seen.pointerDown[1].first, 9);
  EXPECT_FLOAT_EQ(seen.pointerDown[1].second.x, 0.25f * seen.width);
  // The finger went down at 0.75 from the top, which is 0.25 from the bottom. The second finger,
  // pressed in the same frame at (0.9, 0.1), must not replace this position.
  EXPECT_FLOAT_EQ(seen.pointerDown[1].second.y, 0.25f * seen.height);
  ASSERT_GE(seen.pointerUp.size(), 2u);
  EXPECT_EQ(seen.pointerUp[1].first, 10);
  EXPECT_FLOAT_EQ(seen.pointerUp[1].second.x, 0.5f * seen.width);
}

TEST_F(WindowInput, ClickOnlyWhenReleasedOnTheButton) { EXPECT_EQ(seen.clicks, std::vector<int>{4}); }

// "ad" + "ğü", a Backspace, two repeats of it, then "x"; a repeat is no new key press.
TEST_F(WindowInput, TypedTextGoesIntoTheFocusedFieldAndHeldBackspaceRepeats) { EXPECT_EQ(fieldText_, "ax"); }

TEST_F(WindowInput, FocusChangesPauseAndResume) {
  // The whole list is compared, so a notice at start-up or a second one for the same change would
  // fail too.
  std::vector<std::pair<int, bool>> want{{7, true}, {8, false}};
  EXPECT_EQ(seen.pauses, want);
}

}  // namespace
