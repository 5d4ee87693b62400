// The end of a game and the statistics in a real window, at a small and a tall phone size: the
// score list in game-result mode (rows from a local server, the player's own marked, the
// summary under them), the menu's summary for a result that could not be sent, and the
// statistics screen with its chart. Every text stands inside the screen and clear of every
// other, and the picture shows what the widgets say. VELNOR_SHOT_DIR keeps the screenshots.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "E2eScene.h"
#include "GameWindow.h"
#include "LocalScoreServer.h"
#include "PngImage.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "online/GUI_SkorListesi.h"
#include "online/OyunOzeti.h"
#include "prefs/Istatistikler.h"
#include "replay/KayitDeposu.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kShotFrame = 45;  // after the 0.5 s fade-in and the answer
constexpr int kOwnRow = 7;

struct Shown {
  std::string path, text;
  eng::ScreenRect rect;
};

struct Case {
  const char* scene;
  int w, h;
};

std::string rows() {
  std::string s = "[";
  for (int i = 0; i < 16; ++i) {
    if (i) s += ",";
    s += R"({"sira":)" + std::to_string(41 + i) + R"(,"puan":)" + std::to_string(5000 - 10 * i) + R"(,"isim":"Oyuncu)" +
         std::to_string(i) + R"(","ulke":"TR")" + (i == kOwnRow ? R"(,"sen":true)" : "") + "}";
  }
  return s + "]";
}

// Brighter than anything of the menu shows through the summary window's dark veil.
bool bright(const e2e::Rgb& p) { return p.value() > 110.0f; }
bool gold(const e2e::Rgb& p) { return p.r > 170 && p.g > 120 && p.b < 120; }
bool barBlue(const e2e::Rgb& p) { return p.b > 170 && p.r < 120 && p.g > 90 && p.g < 180; }

eng::ScreenRect rectOf(const std::string& name) {
  eng::GameObject* g = eng::find(name);
  return g ? g->getComponent<eng::UiRect>()->screenRect() : eng::ScreenRect{};
}

class SummaryScreen : public ::testing::TestWithParam<Case>, public e2e::GameShot {
 protected:
  void run() {
    const Case c = GetParam();
    const std::string scene = c.scene;
    eng::resetProcessState();
    velnor::registerScenes();
    const testsupport::TempDir folder("summary");
    const std::string& dir = folder.path();
    eng::KeyValueStore store;
    ASSERT_TRUE(store.open(dir));
    store.setString("DIL", "TR");  // the longer captions
    // Fifty games for the chart, the newest the best.
    velnor::Istatistik st;
    st.oyunSayisi = 50;
    st.toplamSure = 36000;
    st.toplamCubuk = 1234;
    st.temizlemeler = {400, 120, 40, 12};
    st.enIyiPuan = 2147483647;
    st.enIyiSeviye = 12;
    st.toplamPuan = 123456;
    st.enUzunOyun = 3599;
    st.parcalar = 99999;
    st.kazanilanPara = 4321;
    st.harcananPara = 1500;
    st.guclar = {{"ParaliCubuk", 3}, {"Deprem", 11}};
    for (int i = 0; i < 50; ++i) st.sonOyunlar.push_back({(i * 37) % 500 + (i == 49 ? 2000 : 0), 1, ""});
    std::ofstream(dir + "/" + velnor::Istatistikler::kDosyaAdi) << velnor::Istatistikler::Yazi(st);

    auto server = std::make_unique<httplib::Server>();
    server->Get("/yeniskor", [](const httplib::Request&, httplib::Response& res) { res.set_content(rows(), "application/json"); });
    server->Get("/giris", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"isim":"Ben","enIyiler":[]})", "application/json");
    });
    e2e::LocalScoreServer http(std::move(server), store, "e2e-summary");
    ASSERT_TRUE(http.ok());
    auto& e = eng::engine();
    e.settings["data-dir"] = dir;
    const velnor::OyunOzeti::Sonuc sonuc{2147483647, 1234, 50, 5999, 120, true};
    velnor::OyunOzeti::Son = sonuc;
    velnor::GUI_SkorListesi::OyunSonucu = scene == "SkorListesi";
    velnor::OyunOzeti::MenudeGoster = scene == "Menu";
    // A best game with its replay: the score list shows its watch button beside the back one.
    eng::Replay best;
    best.screenWidth = 1080;
    best.screenHeight = 1920;
    best.frameTimes = {1.0f / 60.0f};
    best.notes["puan"] = "5000";
    velnor::KayitDeposu::Kaydet(best);

    eng::sdl::WindowOptions o;
    o.width = c.w;
    o.height = c.h;
    o.firstScene = scene;
    std::string shotDir = dir;
    if (const char* keep = std::getenv("VELNOR_SHOT_DIR")) shotDir = keep;
    o.screenshotPath = shotDir + "/summary-" + scene + "-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    o.screenshotFrame = kShotFrame;
    o.beforeFrame = [&](int f) {
      http.awaitAnswers();
      if (f == kShotFrame - 1) note(scene);
    };
    rc = eng::sdl::run(o);
    loaded = image.load(o.screenshotPath);
  }

  void collect(eng::GameObject& g) {
    if (!g.activeSelf() || g.destroyed()) return;
    if (g.getComponent<eng::Button>()) buttons.push_back({g.path(), "", g.getComponent<eng::UiRect>()->screenRect()});
    if (auto* t = g.getComponent<eng::Text>(); t && t->enabled && !t->text.empty())
      texts.push_back({g.path(), t->text, g.getComponent<eng::UiRect>()->screenRect()});
    for (int i = 0; i < g.childCount(); ++i) collect(g.child(i));
  }

  // The menu's texts and buttons outside the summary's window, which must cover them, and
  // whether a tap on each button's centre lands on the window instead.
  void under(eng::GameObject& g, eng::GameObject& pencere) {
    if (&g == &pencere || !g.activeSelf() || g.destroyed()) return;
    auto* rect = g.getComponent<eng::UiRect>();
    auto* t = g.getComponent<eng::Text>();
    const bool button = g.getComponent<eng::Button>() != nullptr;
    if (rect && (button || (t && t->enabled && !t->text.empty()))) {
      const eng::ScreenRect r = rect->screenRect();
      bool onWindow = !button;
      if (button)
        for (eng::GameObject* h = eng::pointerHitTest({r.x + r.w / 2, r.y + r.h / 2}); h && !onWindow; h = h->parent())
          onWindow = h == &pencere;
      covered.push_back({g.path(), t ? t->text : "", r, onWindow});
    }
    for (int i = 0; i < g.childCount(); ++i) under(g.child(i), pencere);
  }

  void note(const std::string& scene) {
    if (eng::GameObject* pencere = eng::find("OzetPenceresi")) {
      collect(*pencere);
      box = rectOf("OzetKutu");
      for (auto& r : eng::engine().roots()) under(*r, *pencere);
    } else {
      for (auto& r : eng::engine().roots()) collect(*r);
    }
    grid = rectOf("EkranDegistir");
    score = rectOf("OzetPuan");
    badge = rectOf("YeniRekor");
    if (scene == "SkorListesi") {
      auto* ekran = eng::findFirst<velnor::GUI_SkorListesi>();
      for (auto& p : ekran->paneller) {
        rowRects.push_back(p->getComponent<eng::UiRect>()->screenRect());
        marks.push_back(p->child(4).activeSelf() ? p->child(4).getComponent<eng::UiRect>()->screenRect() : eng::ScreenRect{});
      }
    }
    if (scene == "Istatistik") {
      chart = rectOf("IstatistikGrafik");
      if (eng::GameObject* g = eng::find("IstatistikGrafik"))
        for (int i = 0; i < g->childCount(); ++i)
          if (g->child(i).name.rfind("Sutun", 0) == 0) bars.push_back(g->child(i).getComponent<eng::UiRect>()->screenRect());
    }
  }

  std::vector<Shown> texts, buttons;
  struct Covered {
    std::string path, text;
    eng::ScreenRect rect;
    bool tapOnWindow;
  };
  std::vector<Covered> covered;
  eng::ScreenRect box{};
  eng::ScreenRect score{}, badge{}, chart{}, grid{};
  std::vector<eng::ScreenRect> rowRects, marks, bars;
};

float overlap(const eng::ScreenRect& a, const eng::ScreenRect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

TEST_P(SummaryScreen, EverythingIsInsideTheScreenApartAndDrawn) {
  run();
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(loaded);
  const Case c = GetParam();
  ASSERT_EQ(image.width(), c.w);
  const std::string scene = c.scene;
  ASSERT_GT(texts.size(), 10u);
  for (size_t i = 0; i < texts.size(); ++i) {
    const Shown& t = texts[i];
    EXPECT_TRUE(t.rect.x >= -0.5f && t.rect.y >= -0.5f && t.rect.x + t.rect.w <= c.w + 0.5f && t.rect.y + t.rect.h <= c.h + 0.5f)
        << t.path << " \"" << t.text << "\" runs off the screen";
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_LT(overlap(t.rect, texts[j].rect), 1.0f) << t.path << " and " << texts[j].path << " overlap";
  }
  // The transition grid in the corner is drawn under the rest: no button may hide it.
  ASSERT_GT(grid.w, 0.0f);
  ASSERT_FALSE(buttons.empty());
  for (const Shown& b : buttons) EXPECT_LT(overlap(b.rect, grid), 1.0f) << b.path << " over the transition grid";
  if (scene == "SkorListesi") {
    EXPECT_EQ(buttons.size(), 2u) << "the back and watch buttons";
  }
  if (scene != "Istatistik") {
    // The score in gold, and the new-best badge, apart from every text but its own.
    EXPECT_GT(share(score, gold), 0.04) << "no score digits";
    EXPECT_GT(share(badge, gold), 0.5) << "no badge";
    for (const Shown& t : texts)
      if (t.path.find("YeniRekor") == std::string::npos) {
        EXPECT_LT(overlap(badge, t.rect), 1.0f) << t.path;
      }
  }
  if (scene == "Menu") {
    // Every piece of the menu (the rating button in the corner too) lies under the window:
    // veiled in the picture where the window's box leaves it in sight, and out of reach.
    ASSERT_GT(covered.size(), 10u);
    bool star = false;
    for (const Covered& u : covered) {
      star = star || u.path.find("oylaButon") != std::string::npos;
      EXPECT_TRUE(u.tapOnWindow) << u.path << " takes a tap through the window";
      if (overlap(u.rect, box) < 1.0f) {
        EXPECT_LT(share(u.rect, bright), 0.01) << u.path << " \"" << u.text << "\" shows through";
      }
    }
    EXPECT_TRUE(star);
  }
  if (scene == "SkorListesi") {
    ASSERT_EQ(rowRects.size(), 16u);
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      EXPECT_EQ(marks[i].w > 0, i == kOwnRow);
      EXPECT_LT(overlap(rowRects[i], score), 1.0f) << "a row under the summary";
    }
    // The own row: a gold edge and a warmer ground than the row above it.
    EXPECT_GT(share(marks[kOwnRow], gold), 0.6);
    const eng::ScreenRect& own = rowRects[kOwnRow];
    const eng::ScreenRect& other = rowRects[kOwnRow - 1];
    const e2e::Rgb a = image.mean(static_cast<int>(own.x + own.w * 0.45f), static_cast<int>(own.y + own.h * 0.12f), 1);
    const e2e::Rgb b = image.mean(static_cast<int>(other.x + other.w * 0.45f), static_cast<int>(other.y + other.h * 0.12f), 1);
    EXPECT_GT((a.r - a.b) - (b.r - b.b), 25.0f) << "the own row's ground looks like the others'";
  }
  if (scene == "Istatistik") {
    ASSERT_EQ(bars.size(), 50u);
    for (const auto& b : bars) {
      EXPECT_GE(b.x, chart.x - 0.5f);
      EXPECT_LE(b.x + b.w, chart.x + chart.w + 0.5f);
      EXPECT_LE(b.y + b.h, chart.y + chart.h + 0.5f);
      EXPECT_GE(b.w, 3.0f) << "a bar too thin to see";
    }
    // The newest (and best) game reaches the top in gold; the others are drawn in blue.
    EXPECT_GT(share(bars.back(), gold), 0.6);
    EXPECT_GT(bars.back().h, 0.9f * (chart.h - 10.0f * eng::UiRect::canvasScale()));
    EXPECT_GT(share(bars[10], barBlue), 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SummaryScreen,
                         ::testing::Values(Case{"SkorListesi", 540, 960}, Case{"SkorListesi", 1440, 3200},
                                           Case{"Menu", 540, 960}, Case{"Menu", 1440, 3200},
                                           Case{"Istatistik", 540, 960}, Case{"Istatistik", 1440, 3200}),
                         [](const auto& info) {
                           return std::string(info.param.scene) + "_" + std::to_string(info.param.w) + "x" +
                                  std::to_string(info.param.h);
                         });

}  // namespace
