// Renders an engine-only scene through the real window backend (off screen) and checks the
// picture: ring boxes in their textures, lighting that favours the front, depth, blending,
// visibility flags, particles, world text and the interface widgets.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>

#include "E2eScene.h"
#include "PngImage.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/CachedLayer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/WorldText.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::PngImage;
using e2e::Rgb;

const glm::vec3 kOrange{1.0f, 0.55f, 0.08f};
const glm::vec3 kBlue{0.12f, 0.35f, 1.0f};
const glm::vec3 kGreen{0.15f, 0.8f, 0.27f};
// FarSideIsHiddenByTheNearSide hunts for this hue over the whole picture, so nothing meant to be
// seen may use it.
const glm::vec3 kMagenta{1.0f, 0.0f, 1.0f};
const glm::vec3 kGrey{0.5f, 0.5f, 0.5f};

// Emits its particles once, at start, so that they are there by the saved frame. It needs a
// ParticleSystem on the same object.
class Burst : public eng::ComponentOf<Burst> {
 public:
  void start() override { gameObject().getComponent<eng::ParticleSystem>()->emit(40); }
};

// The box keeps its pivot on the ring's axis, since the mesh's own vertices carry the radius: the
// yaw alone picks the slot and the row sets the height. Column 1 is turned by -24 degrees, row 2
// stands 2 units up.
eng::GameObject& box(eng::GameObject& ring, int column, int row, const eng::TexturePtr& tex) {
  auto& g = eng::createObject("Box", &ring);
  g.transform().setLocalPosition({0.0f, static_cast<float>(row), 0.0f});
  g.transform().setLocalEulerAngles({270.0f, -24.0f * static_cast<float>(column), 0.0f});
  auto& r = g.addComponent<eng::MeshRenderer>();
  r.mesh = "box";
  r.material.mainTexture = tex;
  return g;
}

// Anchor and pivot share one value, so pos is the offset between the same corner of parent and
// widget. Anchor {1, 1} with pos {-40, -40} puts the top right corner 40 in from the right and 40
// down.
eng::GameObject& widget(const std::string& name, eng::GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  auto& g = eng::createObject(name, parent);
  auto& r = g.addComponent<eng::UiRect>();
  r.anchor = r.pivot = anchor;
  r.position = pos;
  r.size = size;
  return g;
}

void buildScene() {
  auto& cam = eng::createObject("Camera");
  cam.transform().setPosition({0.0f, 3.0f, 16.0f});
  cam.transform().setLocalEulerAngles({-5.0f, 0.0f, 0.0f});
  cam.addComponent<eng::Camera>().fieldOfView = 50.0f;

  auto& ring = eng::createObject("Ring");
  // The ring goes through the renderer's cached layer; everything else is drawn over it.
  ring.addComponent<eng::CachedLayer>();
  auto orange = e2e::tile("orange", kOrange), blue = e2e::tile("blue", kBlue), green = e2e::tile("green", kGreen);
  auto grey = e2e::tile("grey", kGrey), magenta = e2e::tile("magenta", kMagenta);
  // Fifteen steps of 24 degrees close the circle. Column 0 faces the camera; 7 and 8 lie 168
  // degrees to either side of it, behind the core.
  for (int c = 0; c < 15; ++c) {
    box(ring, c, 0, orange);  // one texture all round: the light alone makes the difference
    box(ring, c, 1, c == 0 ? blue : grey);
    box(ring, c, 2, c == 0 ? green : grey);
    // The far side is hidden behind the core and the near side.
    box(ring, c, 3, (c == 7 || c == 8) ? magenta : grey);
  }
  auto& core = eng::createObject("Core", &ring);
  // Taller than the boxes, so the camera above them cannot see the far side's tops.
  core.transform().setLocalPosition({0.0f, 1.75f, 0.0f});
  // The cylinder mesh has radius 1 and height 1, so this gives radius 1.9 and heights from 1.75 -
  // 2.25 = -0.5 to 4.0, while the four rows of boxes end at 3.5.
  core.transform().setLocalScale({1.9f, 4.5f, 1.9f});
  auto& cr = core.addComponent<eng::MeshRenderer>();
  cr.mesh = "cylinder";
  cr.material.color = {0.12f, 0.14f, 0.22f, 1.0f};

  // Half-transparent red in front of the green box.
  auto& glass = eng::createObject("Glass");
  // Its front face lies at z = 3.45 and its sides at x = -0.25 and 0.25; the tests sample the
  // glass at that depth and the bare green box at x = 0.35.
  glass.transform().setPosition({0.0f, 2.0f, 3.4f});
  glass.transform().setLocalScale({0.5f, 0.5f, 0.1f});
  auto& gr = glass.addComponent<eng::MeshRenderer>();
  gr.mesh = "cube";
  gr.material.color = {1.0f, 0.05f, 0.05f, 0.5f};
  gr.material.transparent = true;

  // Bright yellow cubes that must not show: one with its visibility flag off, one inactive.
  for (float x : {-3.6f, 3.6f}) {
    auto& hidden = eng::createObject(x < 0 ? "HiddenRenderer" : "InactiveObject");
    // At 3.6 to either side a cube stands clear of the ring, whose outer face is sampled at 2.8,
    // so the ring would not cover it if it were wrongly drawn.
    hidden.transform().setPosition({x, 1.0f, 0.0f});
    auto& hr = hidden.addComponent<eng::MeshRenderer>();
    hr.material.color = {1.0f, 1.0f, 0.0f, 1.0f};
    if (x < 0)
      hr.enabled = false;
    else
      hidden.setActive(false);
  }

  auto& sparks = eng::createObject("Sparks");
  sparks.transform().setPosition({-2.6f, 6.0f, 2.0f});
  auto& ps = sparks.addComponent<eng::ParticleSystem>();
  ps.material.color = {0.1f, 0.9f, 1.0f, 1.0f};
  ps.gravity = 0.0f;
  ps.startSpeed = 0.3f;
  ps.startSize = 0.35f;
  sparks.addComponent<Burst>();

  auto& label = eng::createObject("Label");
  label.transform().setPosition({2.6f, 6.0f, 2.0f});
  auto& wt = label.addComponent<eng::WorldText>();
  wt.text = "42";
  wt.height = 0.9f;
  wt.color = {1.0f, 0.9f, 0.1f, 1.0f};

  auto& canvas = eng::createObject("Canvas");
  auto& cr2 = canvas.addComponent<eng::UiRect>();
  cr2.stretch = true;
  cr2.size = {0.0f, 0.0f};

  auto& panel = widget("Panel", &canvas, {0.0f, 1.0f}, {40.0f, -40.0f}, {400.0f, 200.0f});
  auto& pi = panel.addComponent<eng::Image>();
  pi.color = {0.2f, 0.6f, 0.35f, 1.0f};
  pi.cornerRadius = 30.0f;

  auto& score = widget("Score", &canvas, {1.0f, 1.0f}, {-40.0f, -40.0f}, {700.0f, 120.0f});
  auto& st = score.addComponent<eng::Text>();
  st.text = "Skor 1234 ğüşİ";
  st.fontSize = 64.0f;
  st.bold = true;
  st.align = eng::TextAlign::Right;

  auto& faded = widget("Faded", &canvas, {0.0f, 0.0f}, {40.0f, 40.0f}, {200.0f, 200.0f});
  // The opacity sits on the parent alone and the child is fully opaque, so a dimmed square proves
  // that the group's alpha reaches its children.
  faded.addComponent<eng::CanvasGroup>().alpha = 0.5f;
  auto& white = widget("White", &faded, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 200.0f});
  white.addComponent<eng::Image>().color = {1.0f, 1.0f, 1.0f, 1.0f};

  for (bool pressed : {false, true}) {
    // Each is 220 wide and hung by its right edge: one spans -520 to -300 from the right, the
    // other -260 to -40, so they stay 40 apart.
    auto& b = widget(pressed ? "Pressed" : "Released", &canvas, {1.0f, 0.0f}, {pressed ? -40.0f : -300.0f, 40.0f},
                     {220.0f, 200.0f});
    b.addComponent<eng::Image>().color = {0.8f, 0.8f, 0.8f, 1.0f};
    b.addComponent<eng::Button>().pressed = pressed;
  }
}

// The scene is run once for the suite, and the tests only read the results held in the static
// members. The engine's objects must outlive the run until the suite's teardown, because the
// helpers still look up widget rectangles in them.
class RenderScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::resetProcessState();
    eng::engine().registerScene("E2eRender", buildScene);
    const testsupport::TempDir dir("render");
    eng::sdl::WindowOptions o;
    o.firstScene = "E2eRender";
    o.screenshotPath = dir / "scene.png";
    o.screenshotFrame = 4;
    // A device reset after the first frame that draws the scene (the very first shows only the
    // backdrop): what is checked below is drawn by rebuilt GPU objects.
    o.beforeFrame = [](int f) {
      // Until the scene has loaded there is no box, and the recorded generations stay at -1.
      auto* box = eng::find("Box");
      auto tex = box ? box->getComponent<eng::MeshRenderer>()->material.mainTexture : nullptr;
      if (f == 2 && tex) {
        generationBefore_ = tex->gpuGeneration;
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        // SDL copies the event into its queue, so the local may go out of scope. The reset has to
        // be handled before the callback of frame 3 reads the generation again, ahead of the saved
        // frame 4.
        SDL_PushEvent(&e);
      }
      if (f == 3 && tex) generationAfter_ = tex->gpuGeneration;
    };
    rc_ = eng::sdl::run(o);
    loaded_ = image_.load(o.screenshotPath);
  }
  static void TearDownTestSuite() { eng::resetProcessState(); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test samples an image that
    // was not loaded. The sizes must match because projected points and widget rectangles are used
    // directly as image coordinates.
    ASSERT_EQ(rc_, 0);
    ASSERT_TRUE(loaded_);
    ASSERT_EQ(image_.width(), eng::engine().screenWidth);
    ASSERT_EQ(image_.height(), eng::engine().screenHeight);
  }

  // A point on the outside of a box: column 0 gives (0, height, 2.8), column 3 at -72 degrees
  // gives about (-2.66, height, 0.87).
  static glm::vec3 outerFace(int column, float height) {
    float a = glm::radians(-24.0f * static_cast<float>(column));
    return {std::sin(a) * 2.8f, height, std::cos(a) * 2.8f};
  }
  // Returns whatever was drawn at the projected point, with no regard to depth, so callers have to
  // choose points that nothing nearer covers.
  static Rgb at(const glm::vec3& world, int r = 2) {
    glm::vec2 p = e2e::project(world);
    return image_.mean(static_cast<int>(p.x), static_cast<int>(p.y), r);
  }
  static eng::ScreenRect rectOf(const std::string& name) {
    return eng::find(name)->getComponent<eng::UiRect>()->screenRect();
  }
  static Rgb centreOf(const std::string& name) {
    auto r = rectOf(name);
    return image_.mean(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
  }

  static inline int generationBefore_ = -1, generationAfter_ = -1;
  static inline int rc_ = -1;
  static inline bool loaded_ = false;
  static inline PngImage image_;
};

TEST_F(RenderScene, DeviceResetUploadsTexturesAgain) {
  EXPECT_GE(generationBefore_, 0) << "uploaded for the first frame that draws the scene";
  EXPECT_GE(generationAfter_, 0);
  EXPECT_NE(generationAfter_, generationBefore_);
}

TEST_F(RenderScene, FrontBoxesShowTheirOwnTexture) {
  // The green box is sampled beside the glass in front of it.
  Rgb blue = at(outerFace(0, 1.0f)), green = at(outerFace(0, 2.0f) + glm::vec3(0.35f, 0.0f, 0.0f)),
      orange = at(outerFace(0, 0.0f));
  // Channels are compared with each other because lighting changes the absolute levels but leaves
  // the texture's dominant colour in front.
  EXPECT_GT(blue.b, blue.r + 60) << "blue box";
  EXPECT_GT(blue.b, blue.g + 30) << "blue box";
  EXPECT_GT(green.g, green.r + 60) << "green box";
  EXPECT_GT(green.g, green.b + 50) << "green box";
  EXPECT_GT(orange.r, orange.b + 100) << "orange box";
  EXPECT_GT(orange.r, 150.0f);
}

TEST_F(RenderScene, FrontColumnIsBrighterThanTheSides) {
  // Row 0 has the same texture all round.
  float front = at(outerFace(0, 0.0f)).luminance();
  // Columns 3 and 12 stand at -72 and +72 degrees, mirror images, so both flanks are tested.
  for (int c : {3, 12}) {
    float side = at(outerFace(c, 0.0f)).luminance();
    EXPECT_GT(front, side * 1.15f) << "column " << c;
    EXPECT_GT(side, 25.0f) << "column " << c << " should still be visible";
  }
}

TEST_F(RenderScene, FarSideIsHiddenByTheNearSide) {
  int magenta = 0;
  for (int y = 0; y < image_.height(); ++y)
    for (int x = 0; x < image_.width(); ++x) {
      Rgb p = image_.at(x, y);
      // Green is compared with the weaker of red and blue: (200, 0, 200) counts, while grey (200,
      // 200, 200) does not, as 200 is above 0.45 * 200 = 90.
      if (p.r > 120 && p.b > 120 && p.g < 0.45f * std::min(p.r, p.b)) ++magenta;
    }
  EXPECT_LT(magenta, 20);
}

TEST_F(RenderScene, TranslucentObjectBlendsWithWhatIsBehind) {
  Rgb behind = at(outerFace(0, 2.0f) + glm::vec3(0.35f, 0.0f, 0.0f));  // the green box beside the glass
  Rgb glass = at({0.0f, 2.0f, 3.45f});
  EXPECT_GT(glass.r, behind.r + 60) << "red of the glass";
  // Solid glass would show almost no green and fail here; glass that was not drawn would fail the
  // checks on either side.
  EXPECT_GT(glass.g, 40.0f) << "green box through the glass";
  EXPECT_LT(glass.g, behind.g - 20) << "the glass tints what is behind";
}

TEST_F(RenderScene, InvisibleRenderersAndInactiveObjectsAreNotDrawn) {
  for (float x : {-3.6f, 3.6f}) {
    Rgb p = at({x, 1.0f, 0.0f}, 3);
    EXPECT_FALSE(p.r > 150 && p.g > 150 && p.b < 80) << "yellow cube at x=" << x;
  }
}

TEST_F(RenderScene, ParticlesAndWorldTextAreDrawn) {
  // Count matching pixels round each projected point.
  auto count = [&](glm::vec3 w, auto pred) {
    // The window is 61 x 61 pixels, since sparks scatter and glyphs may leave the exact centre
    // bare.
    glm::vec2 c = e2e::project(w);
    int n = 0;
    for (int dy = -30; dy <= 30; ++dy)
      for (int dx = -30; dx <= 30; ++dx)
        if (pred(image_.at(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy))) ++n;
    return n;
  };
  EXPECT_GT(count({-2.6f, 6.0f, 2.0f}, [](Rgb p) { return p.b > 150 && p.g > 130 && p.r < 90; }), 150) << "cyan sparks";
  EXPECT_GT(count({2.6f, 6.0f, 2.0f}, [](Rgb p) { return p.r > 170 && p.g > 150 && p.b < 90; }), 100) << "yellow label";
}

TEST_F(RenderScene, PanelHasItsColourAndRoundedCorners) {
  Rgb c = centreOf("Panel");
  EXPECT_NEAR(c.r, 0.2f * 255, 20);
  EXPECT_NEAR(c.g, 0.6f * 255, 20);
  EXPECT_NEAR(c.b, 0.35f * 255, 20);
  auto r = rectOf("Panel");
  // y runs upwards, so the top left corner is at r.y + r.h. This pixel lies outside the rounding,
  // where the backdrop shows instead of the panel's green of about 153.
  Rgb corner = image_.at(static_cast<int>(r.x) + 1, static_cast<int>(r.y + r.h) - 2);
  EXPECT_LT(corner.g, 100.0f) << "the corner is cut round";
  // A plain panel's faint vertical sheen: lighter at the top than at the bottom, by 12 % of
  // its colour from edge to edge.
  const int cx = static_cast<int>(r.x + r.w / 2), inset = static_cast<int>(r.h / 6);
  const Rgb top = image_.mean(cx, static_cast<int>(r.y + r.h) - inset), bottom = image_.mean(cx, static_cast<int>(r.y) + inset);
  // The samples lie a sixth of the height in from each edge and so see two thirds of the sheen:
  // 0.12 * 0.6 * 255 = 18.4, of which about 12.2.
  EXPECT_NEAR(top.g - bottom.g, 0.12f * 0.6f * 255 * (r.h - 2.0f * static_cast<float>(inset)) / r.h, 1.5f);
}

TEST_F(RenderScene, TextIsDrawnInsideItsRect) {
  auto r = rectOf("Score");
  int bright = 0, dark = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      float l = image_.at(x, y).luminance();
      bright += l > 200;
      dark += l < 70;
    }
  EXPECT_GT(bright, 400) << "glyph pixels";
  EXPECT_GT(dark, bright) << "contrast round the glyphs";
  // Right-aligned: the ink ends at the right edge and leaves the left of the rect bare.
  int first = -1, last = -1;
  for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      if (image_.at(x, y).luminance() > 200) {
        // The scan leaves a column at its first bright pixel, so first is set once and last moves
        // on with each inked column. With no bright pixel both stay -1 and the checks fail.
        if (first < 0) first = x;
        last = x;
        break;
      }
  EXPECT_GT(first, r.x + 0.15f * r.w);
  EXPECT_GT(last, r.x + 0.95f * r.w);
}

TEST_F(RenderScene, GroupOpacityAndButtonLooks) {
  float faded = centreOf("White").luminance();
  EXPECT_GT(faded, 100.0f);
  // White at half opacity gives 127.5 plus half the backdrop: over a backdrop of 40 that is about
  // 148, where unfaded white would be 255.
  EXPECT_LT(faded, 200.0f) << "half opacity lets the backdrop through";
  float released = centreOf("Released").luminance(), pressed = centreOf("Pressed").luminance();
  EXPECT_NEAR(released, 0.8f * 255, 15);
  EXPECT_LT(pressed, released * 0.85f) << "a pressed button is darker";
}

}  // namespace
