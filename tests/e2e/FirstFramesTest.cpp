// The first frames of a run in the real window: the first shows the backdrop's gradient alone,
// the second everything with the cached layer's meshes drawn straight, the third through the
// layer. None may show anything the full picture would not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "E2eScene.h"
#include "PngImage.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/gl/Renderer.h"
#include "engine/core/GameObject.h"
#include "engine/render/CachedLayer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TempDir.h"

namespace {

using e2e::PngImage;

void buildCamera() {
  auto& cam = eng::createObject("Camera");
  cam.transform().setPosition({0.0f, 3.0f, 16.0f});
  cam.transform().setLocalEulerAngles({-5.0f, 0.0f, 0.0f});
  cam.addComponent<eng::Camera>().fieldOfView = 50.0f;
}

void buildBackdropOnly() { buildCamera(); }

void buildFull() {
  buildCamera();
  auto& ring = eng::createObject("Ring");
  ring.addComponent<eng::CachedLayer>();
  auto orange = e2e::tile("orange", {1.0f, 0.55f, 0.08f});
  for (int c = 0; c < 15; ++c)
    for (int row = 0; row < 3; ++row) {
      auto& g = eng::createObject("Box", &ring);
      g.transform().setLocalPosition({0.0f, static_cast<float>(row), 0.0f});
      g.transform().setLocalEulerAngles({270.0f, -24.0f * static_cast<float>(c), 0.0f});
      auto& r = g.addComponent<eng::MeshRenderer>();
      r.mesh = "box";
      r.material.mainTexture = orange;
    }
  // A translucent cube over the ring: drawn over the layer, not into it.
  auto& glass = eng::createObject("Glass");
  glass.transform().setPosition({0.0f, 1.0f, 3.4f});
  glass.transform().setLocalScale({0.5f, 0.5f, 0.1f});
  auto& gr = glass.addComponent<eng::MeshRenderer>();
  gr.mesh = "cube";
  gr.material.color = {0.1f, 0.3f, 1.0f, 0.5f};
  gr.material.transparent = true;

  auto& canvas = eng::createObject("Canvas");
  auto& cr = canvas.addComponent<eng::UiRect>();
  cr.stretch = true;
  cr.size = {0.0f, 0.0f};
  auto& panel = eng::createObject("Panel", &canvas);
  auto& pr = panel.addComponent<eng::UiRect>();
  pr.anchor = pr.pivot = {0.0f, 1.0f};
  pr.position = {40.0f, -40.0f};
  pr.size = {300.0f, 160.0f};
  panel.addComponent<eng::Image>().color = {0.2f, 0.8f, 0.3f, 1.0f};
}

// Runs the scene for three frames and returns the pictures of all three.
std::vector<PngImage> firstFrames(const std::string& scene, const std::string& dir) {
  eng::resetProcessState();
  eng::engine().registerScene(scene, scene == "E2eFull" ? buildFull : buildBackdropOnly);
  eng::sdl::WindowOptions o;
  o.firstScene = scene;
  o.screenshotPath = dir + "/" + scene + "2.png";
  o.screenshotFrame = 3;
  o.afterFrame = [&](int f, const eng::gl::FrameDraws&) {
    if (f < 2)
      eng::gl::saveScreenshot(dir + "/" + scene + std::to_string(f) + ".png", eng::engine().screenWidth,
                              eng::engine().screenHeight);
  };
  EXPECT_EQ(eng::sdl::run(o), 0);
  std::vector<PngImage> shots(3);
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(shots[f].load(dir + "/" + scene + std::to_string(f) + ".png")) << f;
  eng::resetProcessState();
  return shots;
}

// The share of pixels where `a` differs from `b` by more than `tolerance` in a channel (with
// `brighterOnly`, where it is brighter than `b` by more).
double differing(const PngImage& a, const PngImage& b, int tolerance, bool brighterOnly = false) {
  if (a.width() != b.width() || a.height() != b.height() || a.width() == 0) return 1.0;
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      auto p = a.at(x, y), q = b.at(x, y);
      const float d = brighterOnly ? std::max({p.r - q.r, p.g - q.g, p.b - q.b})
                                   : std::max({std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)});
      if (d > static_cast<float>(tolerance)) ++n;
    }
  return static_cast<double>(n) / (static_cast<double>(a.width()) * a.height());
}

TEST(FirstFrames, ShowTheBackdropFirstAndThenTheWholePictureNeverAWrongOne) {
  const testsupport::TempDir dir("first-frames");
  auto full = firstFrames("E2eFull", dir.path());
  auto backdrop = firstFrames("E2eBackdrop", dir.path());
  // (The stars twinkle a little from one frame to the next: a few pixels move by a few levels.)
  constexpr int kTolerance = 6;
  // The scene covers much of the screen once it shows.
  EXPECT_GT(differing(full[2], backdrop[2], kTolerance), 0.08);
  // The first frame is the gradient the full picture is drawn on, and nothing else: the
  // backdrop without its stars, which only add light to it.
  EXPECT_LT(differing(full[0], backdrop[0], kTolerance), 0.0005);
  EXPECT_GT(differing(backdrop[2], backdrop[0], kTolerance), 0.0002);
  EXPECT_LT(differing(backdrop[2], backdrop[0], kTolerance), 0.005);
  EXPECT_EQ(differing(backdrop[0], backdrop[2], kTolerance, true), 0.0);
  // The second is the full picture: the layer's meshes drawn straight look as they do through it.
  EXPECT_LT(differing(full[1], full[2], kTolerance), 0.0005);
  // A scene with nothing but its camera looks the same from its second frame on.
  EXPECT_LT(differing(backdrop[1], backdrop[2], kTolerance), 0.0005);
}

}  // namespace
