// The game scene in a real window: the play screen fits at every size (no two of its items
// overlap, all on the screen, each drawn where its rectangle is), and with the pause menu
// open its buttons, switches, score and time are drawn where their rectangles are, over
// the dimmed game.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameWindow.h"
#include "engine/core/GameObject.h"

namespace {

struct Boy {
  int w, h;
};

// The play screen's items, each its own rectangle on the screen.
const std::vector<std::string> kOgeler{"PuanIkon",  "PuanText",  "SeviyeIkon",   "SeviyeText",
                                       "GelecekCerceve", "ButonMuzik", "ButtonKontrolDegistir", "ButonMenu",
                                       "ParaGosterge", "ParaMenuButon", "Sag", "Dondur", "Indir", "Sol"};
const std::vector<std::string> kMenu{"ButonBMSes", "ButonBMMuzik", "ButonBMKontrolDegistir", "ButonBMDevam",
                                     "ButonBMAnaMenu", "Panel/PuanText", "Panel/ZamanText", "Panel"};

// An object by name, or by "Parent/Child" where the name alone is not unique.
eng::GameObject* bul(const std::string& n) {
  const auto slash = n.find('/');
  if (slash == std::string::npos) return eng::find(n);
  eng::GameObject* p = eng::find(n.substr(0, slash));
  return p ? p->findChild(n.substr(slash + 1)) : nullptr;
}

bool blueBadge(const e2e::Rgb& p) { return p.b > 150 && p.b > p.r + 50; }
bool bright(const e2e::Rgb& p) { return p.luminance() > 200; }

class PlayScreen : public ::testing::TestWithParam<Boy>, public e2e::GameShot {
 protected:
  // Runs the game scene under the button scheme to frame `shot`; with `pauseAt` > 0 the
  // pause button is pressed in that frame. Rectangles are read in the saved frame.
  void run(int shot, int pauseAt, const std::vector<std::string>& names, const std::string& tag) {
    const Boy b = GetParam();
    auto prefs = [](eng::KeyValueStore& store) {
      store.setInt("KONTROL", 1);
      store.setString("DIL", "EN");
    };
    auto shotRun = e2e::runGameWindow(b.w, b.h, shot, tag, prefs, [&](int f) {
      if (f == pauseAt)
        if (eng::GameObject* g = eng::find("ButonMenu")) eng::engine().clickObject(*g);
      if (f == shot - 1)  // the frame that is saved
        for (const auto& n : names)
          if (eng::GameObject* g = bul(n)) rects[n] = g->getComponent<eng::UiRect>()->screenRect();
    });
    rc = shotRun.rc;
    loaded = shotRun.loaded;
    image = std::move(shotRun.image);
  }

  e2e::Rgb centre(const eng::ScreenRect& r, int radius) const {
    return image.mean(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2), radius);
  }
  void onScreen(const std::string& n) const {
    const auto& r = rects.at(n);
    EXPECT_GE(r.x, 0.0f) << n;
    EXPECT_GE(r.y, 0.0f) << n;
    EXPECT_LE(r.x + r.w, static_cast<float>(image.width()) + 0.5f) << n;
    EXPECT_LE(r.y + r.h, static_cast<float>(image.height()) + 0.5f) << n;
  }

  std::map<std::string, eng::ScreenRect> rects;
};

TEST_P(PlayScreen, EveryItemFitsApartAndIsDrawnWhereItStands) {
  run(30, -1, kOgeler, "play");
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(rects.size(), kOgeler.size());
  const float minButton = 0.09f * static_cast<float>(std::min(GetParam().w, GetParam().h * 9 / 16));
  for (size_t a = 0; a < kOgeler.size(); ++a) {
    const auto& ra = rects[kOgeler[a]];
    onScreen(kOgeler[a]);
    for (size_t b = a + 1; b < kOgeler.size(); ++b) {
      const auto& rb = rects[kOgeler[b]];
      const bool apart = ra.x + ra.w <= rb.x || rb.x + rb.w <= ra.x || ra.y + ra.h <= rb.y || rb.y + rb.h <= ra.y;
      EXPECT_TRUE(apart) << kOgeler[a] << " overlaps " << kOgeler[b];
    }
  }
  // The pause button and the four control buttons: blue badges where they stand, big enough
  // to hit.
  for (const char* n : {"ButonMenu", "Sag", "Dondur", "Indir", "Sol"}) {
    EXPECT_GE(std::min(rects[n].w, rects[n].h), minButton) << n;
    EXPECT_GT(share(rects[n], blueBadge), 0.2) << n;
  }
  // The score and level texts show their digits; the preview's frame is lit.
  EXPECT_GT(share(rects["PuanText"], bright), 0.01);
  EXPECT_GT(share(rects["SeviyeText"], bright), 0.01);
  EXPECT_GT(share(rects["GelecekCerceve"], [](const e2e::Rgb& p) { return p.b > 180 && p.r > 90; }), 0.1);
}

TEST_P(PlayScreen, PauseMenuIsDrawnWhereItsButtonsAreOverTheDimmedGame) {
  run(20, 5, kMenu, "pause");
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(rects.size(), kMenu.size());
  for (const auto& n : kMenu) onScreen(n);
  const auto& panel = rects["Panel"];
  const e2e::Rgb devam = centre(rects["ButonBMDevam"], 2), anaMenu = centre(rects["ButonBMAnaMenu"], 2);
  // Continue is green, Main Menu red, each with its white caption across its middle.
  EXPECT_GT(devam.g, devam.r + 40);
  EXPECT_GT(anaMenu.r, anaMenu.g + 40);
  for (const char* n : {"ButonBMDevam", "ButonBMAnaMenu"}) {
    EXPECT_GT(share(rects[n], bright), 0.03) << n << ": no caption";
    EXPECT_GE(rects[n].w, 0.4f * panel.w) << n;
  }
  // The three switches, on (blue), side by side inside the panel.
  for (const char* n : {"ButonBMSes", "ButonBMMuzik", "ButonBMKontrolDegistir"}) {
    EXPECT_GT(share(rects[n], blueBadge), 0.25) << n;
    EXPECT_GE(rects[n].x, panel.x) << n;
    EXPECT_LE(rects[n].x + rects[n].w, panel.x + panel.w) << n;
  }
  // Score in gold, time in white.
  EXPECT_GT(share(rects["Panel/PuanText"], [](const e2e::Rgb& p) { return p.r > 180 && p.g > 140 && p.b < 120; }), 0.01);
  EXPECT_GT(share(rects["Panel/ZamanText"], bright), 0.01);
  // Outside the panel the game is dimmed: no bright box faces or badges come through.
  const eng::ScreenRect below{0.0f, 0.0f, static_cast<float>(image.width()), panel.y * 0.9f};
  EXPECT_LT(share(below, [](const e2e::Rgb& p) { return p.value() > 200; }), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayScreen, ::testing::Values(Boy{540, 960}, Boy{768, 1024}, Boy{1440, 3200}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
