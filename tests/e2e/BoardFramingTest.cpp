// The game scene in a real window at phone sizes, portrait and landscape: the ring fills the
// screen's width (at least 60 % at its widest in portrait), the whole well stays on the screen
// below the top bar, and in a replay its controls cover none of the board. The board's
// extent is read from the picture: two glowing green rings of boxes over the top and the
// bottom row.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameWindow.h"
#include "engine/core/GameObject.h"
#include "engine/input/Replay.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "play/Izdisum.h"
#include "scenes/Builders.h"
#include "replay/KayitIzleyici.h"
#include "replay/OyunKaydi.h"

namespace {

struct Boy {
  int w, h;
  bool portrait() const { return h > w; }
};

constexpr int kMarkFrame = 2;
constexpr int kShotFrame = 12;

void markerRings() {
  for (float height : {17.0f, 0.0f})
    for (int c = 0; c < 15; ++c) {
      auto& g = eng::createObject("Isaret");
      g.transform().setPosition({0.0f, height, 0.0f});
      g.transform().setLocalEulerAngles({270.0f, -24.0f * static_cast<float>(c), 0.0f});
      auto& r = g.addComponent<eng::MeshRenderer>();
      r.mesh = "box";
      r.material.color = {0.0f, 1.0f, 0.0f, 1.0f};
      r.material.emission = 1.0f;
    }
}

bool green(const e2e::Rgb& p) { return p.g > 160 && p.r < 90 && p.b < 90; }

struct Extent {
  int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
  int widest = 0;  // the widest row of green, pixels
};

Extent board(const e2e::PngImage& img) {
  Extent e;
  for (int y = 0; y < img.height(); ++y) {
    int l = -1, r = -1;
    for (int x = 0; x < img.width(); ++x)
      if (green(img.at(x, y))) {
        if (l < 0) l = x;
        r = x;
      }
    if (l < 0) continue;
    e.left = std::min(e.left, l);
    e.right = std::max(e.right, r);
    e.bottom = std::min(e.bottom, y);
    e.top = std::max(e.top, y);
    e.widest = std::max(e.widest, r - l + 1);
  }
  return e;
}

class BoardFraming : public ::testing::TestWithParam<Boy> {};

TEST_P(BoardFraming, RingFillsTheWidthAndTheWholeWellShows) {
  const Boy b = GetParam();
  eng::ScreenRect bar{};
  auto shot = e2e::runGameWindow(b.w, b.h, kShotFrame, "framing", {}, [&](int f) {
    if (f == kMarkFrame) markerRings();
    if (f == kShotFrame - 1)
      if (eng::GameObject* g = eng::find("UstBarArka")) bar = g->getComponent<eng::UiRect>()->screenRect();
  });
  ASSERT_EQ(shot.rc, 0);
  ASSERT_TRUE(shot.loaded);
  const Extent e = board(shot.image);
  ASSERT_GE(e.right, 0) << "no marker drawn";
  RecordProperty("ringWidth", std::to_string(static_cast<double>(e.widest) / b.w));
  if (b.portrait()) {
    EXPECT_GE(static_cast<double>(e.widest) / b.w, 0.60) << "ring " << e.widest << " of " << b.w;
  }
  // The whole well on the screen, under the top bar, with room left for the bottom buttons.
  EXPECT_GT(e.left, 0);
  EXPECT_LT(e.right, b.w - 1);
  EXPECT_GT(e.bottom, 0);
  EXPECT_LE(e.top, static_cast<int>(bar.y));
}

// A replay being watched: its controls lie beside the board, not over its bottom rows, and
// the speed chosen lights its own button.
TEST_P(BoardFraming, ReplayControlsLeaveTheBoardFreeAndShowTheSpeedOnItsButton) {
  const Boy b = GetParam();
  eng::ScreenRect bant{}, hiz1{}, hiz2{};
  auto arm = [] {
    eng::Replay r;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.frameTimes.assign(600, 1.0f / 60.0f);
    velnor::OyunKaydi::Izle(std::move(r), "", false);
  };
  auto shot = e2e::runGameWindow(b.w, b.h, kShotFrame, "framing-replay", {}, [&](int f) {
    if (f == kMarkFrame) markerRings();
    if (f == kMarkFrame + 1)
      if (auto* iz = velnor::KayitIzleyici::Aktif.get()) iz->Tikla(*iz->Hiz2Buton);
    if (f == kShotFrame - 1) {
      auto rect = [](const char* n) {
        eng::GameObject* g = eng::find(n);
        return g ? g->getComponent<eng::UiRect>()->screenRect() : eng::ScreenRect{};
      };
      bant = rect("Izleyici");
      hiz1 = rect("Izle1x");
      hiz2 = rect("Izle2x");
    }
  }, arm);
  ASSERT_EQ(shot.rc, 0);
  ASSERT_TRUE(shot.loaded);
  ASSERT_GT(bant.w, 0.0f) << "no replay controls";
  const Extent e = board(shot.image);
  ASSERT_GE(e.right, 0) << "no marker drawn";
  // Pixels from the bottom: the band ends below the board's lowest green.
  EXPECT_LT(bant.y + bant.h, static_cast<float>(e.bottom)) << "the controls cover the board";
  auto gold = [](const e2e::Rgb& p) { return p.r > 200 && p.g > 150 && p.b < 120; };
  auto face = [&](const eng::ScreenRect& r) {
    return shot.image.mean(static_cast<int>(r.x + 8), static_cast<int>(r.y + r.h / 2), 2);
  };
  EXPECT_TRUE(gold(face(hiz2))) << "the chosen speed's button is not lit";
  EXPECT_FALSE(gold(face(hiz1)));
}

// Screen pixel (origin bottom-left) of a world point through the main camera.
glm::vec2 onScreen(const glm::vec3& world, int w, int h) {
  auto* cam = eng::Camera::main();
  const glm::vec4 c = cam->projection(static_cast<float>(w) / static_cast<float>(h)) * cam->view() * glm::vec4(world, 1.0f);
  return {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(w), (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(h)};
}

// The ghost stands out from the dark cylinder it lies on, near its faintest: its boxes'
// faces are clearly brighter than the bare cylinder two rows above them.
TEST_P(BoardFraming, TheGhostStandsOutAgainstTheCylinder) {
  const Boy b = GetParam();
  std::vector<glm::vec2> ghost, bare;
  float alpha = -1.0f;
  auto shot = e2e::runGameWindow(b.w, b.h, kShotFrame, "framing-ghost", {}, [&](int f) {
    if (f != kShotFrame - 1) return;
    velnor::Izdisum* iz = velnor::Izdisum::AktifIzdisum.get();
    if (!iz) return;
    alpha = iz->Alpha;
    for (int k = 0; k < iz->transform().childCount(); ++k) {
      eng::GameObject& box = iz->transform().child(k).gameObject();
      auto* r = box.getComponent<eng::MeshRenderer>();
      if (!r || !r->enabled) continue;
      const glm::vec4 face = box.transform().localToWorld() * glm::vec4(0.0f, -velnor::kHalkaYaricapi - 0.45f, 0.0f, 1.0f);
      ghost.push_back(onScreen(glm::vec3(face), b.w, b.h));
      // The cylinder's own face, nearer the axis, two rows up: no box there at the start.
      bare.push_back(onScreen(glm::vec3(face.x * 0.6f, face.y + 2.0f, face.z * 0.6f), b.w, b.h));
    }
  });
  ASSERT_EQ(shot.rc, 0);
  ASSERT_TRUE(shot.loaded);
  ASSERT_FALSE(ghost.empty()) << "no ghost";
  RecordProperty("ghostAlpha", std::to_string(alpha));
  const int r = std::max(3, b.w / 80);  // a good part of a box's face, over its pattern
  float lit = 0.0f, dark = 0.0f;
  for (size_t i = 0; i < ghost.size(); ++i) {
    lit += shot.image.mean(static_cast<int>(ghost[i].x), static_cast<int>(ghost[i].y), r).luminance();
    dark += shot.image.mean(static_cast<int>(bare[i].x), static_cast<int>(bare[i].y), r).luminance();
  }
  lit /= static_cast<float>(ghost.size());
  dark /= static_cast<float>(ghost.size());
  RecordProperty("ghost", std::to_string(lit) + " over " + std::to_string(dark));
  EXPECT_GT(lit, dark + 40.0f) << "at alpha " << alpha;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardFraming,
                         ::testing::Values(Boy{540, 960}, Boy{768, 1024}, Boy{1080, 1920}, Boy{1440, 3200},
                                           Boy{1024, 768}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
