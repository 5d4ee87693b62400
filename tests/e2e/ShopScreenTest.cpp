// The game scene in a real window with the shop open: the four power-up buttons are drawn
// where their rectangles are, each with its own picture and its price, over the dimmed game.
#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "GameWindow.h"
#include "engine/core/GameObject.h"

namespace {

constexpr int kClickFrame = 5;
constexpr int kShotFrame = 70;  // the 70th frame is saved; the opening takes 0.7 s
const std::array<const char*, 4> kGucler{"ParaliCubuk", "ParaliNokta", "Deprem", "Temizle"};

struct Boy {
  int w, h;
};

class ShopScreen : public ::testing::TestWithParam<Boy>, public e2e::GameShot {
 protected:
  void run() {
    const Boy b = GetParam();
    auto prefs = [](eng::KeyValueStore& store) { store.setInt("para", 160); };
    auto shot = e2e::runGameWindow(b.w, b.h, kShotFrame, "shop", prefs, [&](int f) {
      if (f == kClickFrame)
        if (eng::GameObject* g = eng::find("ParaMenuButon")) eng::engine().clickObject(*g);
      if (f == kShotFrame - 1) {  // the frame that is saved
        for (size_t i = 0; i < kGucler.size(); ++i)
          if (eng::GameObject* g = eng::find(kGucler[i])) {
            rects[i] = g->getComponent<eng::UiRect>()->screenRect();
            pictures[i] = g->findChild("Resim")->getComponent<eng::UiRect>()->screenRect();
            prices[i] = g->findChild("Fiyat")->getComponent<eng::UiRect>()->screenRect();
          }
        if (eng::GameObject* g = eng::find("Cubuk")) shelf = g->getComponent<eng::UiRect>()->screenRect();
      }
    });
    rc = shot.rc;
    loaded = shot.loaded;
    image = std::move(shot.image);
  }

  std::array<eng::ScreenRect, 4> rects{}, pictures{}, prices{};
  eng::ScreenRect shelf{};
};

TEST_P(ShopScreen, PowerUpsAreDrawnWhereTheirButtonsAreWithPictureAndPrice) {
  run();
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(image.width(), GetParam().w);
  const float minSide = 0.09f * static_cast<float>(GetParam().w);  // legible: a tenth of the width or so
  e2e::Rgb means[4];
  for (size_t i = 0; i < kGucler.size(); ++i) {
    SCOPED_TRACE(kGucler[i]);
    const auto& r = rects[i];
    // Fully popped up, on the screen and on the shelf.
    ASSERT_GE(r.w, minSide);
    EXPECT_GE(r.x, shelf.x);
    EXPECT_LE(r.x + r.w, shelf.x + shelf.w);
    EXPECT_GE(r.x, 0.0f);
    EXPECT_LE(r.x + r.w, static_cast<float>(image.width()));
    // The picture: a gold-rimmed violet medallion.
    EXPECT_GT(share(pictures[i], [](const e2e::Rgb& p) { return p.b > 120 && p.r > 60 && p.g < p.b * 0.7f; }), 0.2)
        << "no violet medallion";
    EXPECT_GT(share(pictures[i], [](const e2e::Rgb& p) { return p.r > 180 && p.g > 110 && p.b < 110; }), 0.03)
        << "no gold rim";
    // The price: gold digits on the button's blue.
    EXPECT_GT(share(prices[i], [](const e2e::Rgb& p) { return p.r > 180 && p.g > 130 && p.b < 120; }), 0.04)
        << "no price digits";
    // The button's own face between the picture and the price.
    const e2e::Rgb face = image.mean(static_cast<int>(r.x + 6), static_cast<int>(r.y + r.h / 2));
    EXPECT_GT(face.b, face.r + 40) << "button face";
    means[i] = image.mean(static_cast<int>(pictures[i].x + pictures[i].w / 2),
                          static_cast<int>(pictures[i].y + pictures[i].h / 2), static_cast<int>(pictures[i].w / 4));
  }
  // Four different pictures, not one drawn four times.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      const float d = std::abs(means[a].r - means[b].r) + std::abs(means[a].g - means[b].g) + std::abs(means[a].b - means[b].b);
      EXPECT_GT(d, 6.0f) << kGucler[a] << " and " << kGucler[b] << " look alike";
    }
  // Beside the shelf the game is dimmed: no bright box faces come through at full strength.
  const eng::ScreenRect beside{0.0f, 0.0f, static_cast<float>(image.width()) * 0.25f, shelf.y * 0.8f};
  EXPECT_LT(share(beside, [](const e2e::Rgb& p) { return p.value() > 200; }), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopScreen, ::testing::Values(Boy{540, 960}, Boy{768, 1024}, Boy{1440, 3200}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace

namespace {

// While the shop opens or closes, what a card shows (name, picture, price) grows and shrinks
// with the card in the same frame: no gold price digit or coin stands on the shelf outside a
// card, nor a name outside its card, before the cards show (the shelf sliding in), while they
// grow or while they shrink.
struct Anim {
  const char* name;
  int closeClick;  // 0: the shop is only opened
  int shotFrame;
};

class ShopAnimation : public ::testing::TestWithParam<std::tuple<Boy, Anim>> {};

TEST_P(ShopAnimation, PricesAndNamesStayInsideTheirCards) {
  // Named copies, not a structured binding: clang 14 can't capture one in a lambda.
  const Boy b = std::get<0>(GetParam());
  const Anim a = std::get<1>(GetParam());
  std::array<eng::ScreenRect, 4> cards{}, names{};
  eng::ScreenRect shelf{};
  auto click = [&](int f) {
    if (f == kClickFrame || f == a.closeClick)
      if (eng::GameObject* g = eng::find("ParaMenuButon")) eng::engine().clickObject(*g);
  };
  // Measured once the saved frame is drawn: the rectangles of the picture taken.
  auto measure = [&](int f) {
    if (f != a.shotFrame - 1) return;
    for (size_t i = 0; i < kGucler.size(); ++i)
      if (eng::GameObject* g = eng::find(kGucler[i])) {
        cards[i] = g->getComponent<eng::UiRect>()->screenRect();
        names[i] = g->findChild("Ad")->getComponent<eng::UiRect>()->screenRect();
      }
    if (eng::GameObject* g = eng::find("Cubuk")) shelf = g->getComponent<eng::UiRect>()->screenRect();
  };
  auto shot = e2e::runGameWindow(b.w, b.h, a.shotFrame, "shop-animation",
                                 [](eng::KeyValueStore& s) { s.setInt("para", 160); }, click, {}, measure);
  ASSERT_EQ(shot.rc, 0);
  ASSERT_TRUE(shot.loaded);
  ASSERT_GT(shelf.w, 0.0f);
  auto inCard = [&](int x, int y) {
    for (const auto& c : cards)
      if (c.w > 0 && x >= c.x - 2 && x <= c.x + c.w + 2 && y >= c.y - 2 && y <= c.y + c.h + 2) return true;
    return false;
  };
  int stray = 0, gold = 0;
  for (int y = static_cast<int>(shelf.y); y < static_cast<int>(shelf.y + shelf.h); ++y)
    for (int x = std::max(0, static_cast<int>(shelf.x)); x < std::min(b.w, static_cast<int>(shelf.x + shelf.w)); ++x) {
      const e2e::Rgb p = shot.image.at(x, y);
      if (p.r > 180 && p.g > 130 && p.b < 120) {
        ++gold;
        stray += !inCard(x, y);
      }
    }
  EXPECT_EQ(stray, 0) << "of " << gold << " gold pixels on the shelf";
  int shown = 0;
  for (size_t i = 0; i < kGucler.size(); ++i) {
    const auto& c = cards[i];
    const auto& n = names[i];
    if (c.w <= 0.0f) continue;
    ++shown;
    SCOPED_TRACE(kGucler[i]);
    EXPECT_GE(n.x, c.x - 1.0f);
    EXPECT_LE(n.x + n.w, c.x + c.w + 1.0f);
    EXPECT_GE(n.y, c.y - 1.0f);
    EXPECT_LE(n.y + n.h, c.y + c.h + 1.0f);
  }
  if (a.closeClick) {
    EXPECT_GT(shown, 0) << "no card is shrinking at that frame";
  }
}

// Opening (clicked at frame 5): at 15 the shelf still slides in, the cards not yet shown; at
// 35 the cards grow. Closing (clicked at 60, the shop fully open): at 72 the second card
// shrinks and the third begins to, at 84 the third and fourth shrink.
INSTANTIATE_TEST_SUITE_P(Sizes, ShopAnimation,
                         ::testing::Combine(::testing::Values(Boy{540, 960}, Boy{1440, 3200}),
                                            ::testing::Values(Anim{"opening", 0, 15}, Anim{"opening", 0, 35},
                                                              Anim{"closing", 60, 72}, Anim{"closing", 60, 84})),
                         [](const auto& info) {
                           const Boy b = std::get<0>(info.param);
                           const Anim a = std::get<1>(info.param);
                           return std::to_string(b.w) + "x" + std::to_string(b.h) + "_" + a.name + "_frame" +
                                  std::to_string(a.shotFrame);
                         });

}  // namespace
