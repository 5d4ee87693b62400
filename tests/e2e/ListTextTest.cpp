// Long names and scores in the lists, drawn in a real window: a 32-character name of wide
// letters and the largest score stay on one line inside their cells (smaller, then cut with
// an ellipsis) in the main menu's top three, the score list and the settings name field.
// Each kind of text is drawn in a colour of its own, so the picture tells whose pixels
// stray. VELNOR_SHOT_DIR keeps the screenshots for a look.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "E2eScene.h"
#include "LocalScoreServer.h"
#include "PngImage.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "online/GUI_SkorListesi.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kShotFrame = 45;  // after the 0.5 s fade-in and the answer
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

std::string longName() {
  std::string n;
  for (int i = 0; i < 32; ++i) n += i % 3 == 0 ? "W" : i % 3 == 1 ? "Ş" : "Ğ";
  return n;
}

std::string rows(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += R"({"sira":)" + std::to_string(i + 1) + R"(,"puan":2147483647,"isim":")" + longName() + R"(","ulke":""})";
  }
  return s + "]";
}

bool red(const e2e::Rgb& p) { return p.r > 110 && p.g < 70 && p.b < 70; }
bool blue(const e2e::Rgb& p) { return p.b > 110 && p.r < 70 && p.g < 70; }

struct Cell {
  eng::ScreenRect rect;
  bool isRed;
  float em;  // the text's full font size in pixels
  int top = -1, bottom = 1 << 30;
};

class ListText : public ::testing::TestWithParam<const char*> {
 protected:
  void run() {
    const std::string scene = GetParam();
    eng::resetProcessState();
    velnor::registerScenes();
    const testsupport::TempDir folder("lists");
    const std::string& dir = folder.path();
    eng::KeyValueStore store;
    ASSERT_TRUE(store.open(dir));
    auto server = std::make_unique<httplib::Server>();
    server->Get("/giris", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"isim":")" + longName() + R"(","enIyiler":)" + rows(3) + "}", "application/json");
    });
    server->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(rows(16), "application/json"); });
    e2e::LocalScoreServer http(std::move(server), store, "e2e-lists");
    ASSERT_TRUE(http.ok());

    eng::sdl::WindowOptions o;
    o.firstScene = scene;
    std::string shotDir = dir;
    if (const char* keep = std::getenv("VELNOR_SHOT_DIR")) shotDir = keep;
    o.screenshotPath = shotDir + "/lists-" + scene + ".png";
    o.screenshotFrame = kShotFrame;
    o.beforeFrame = [&](int f) {
      http.awaitAnswers();
      if (f == 2 && scene == "Ayarlar")
        if (eng::GameObject* g = eng::find("Isim")) g->getComponent<eng::InputField>()->setText(longName());
      if (f == kShotFrame - 1) mark(scene);
    };
    rc = eng::sdl::run(o);
    loaded = image.load(o.screenshotPath);
  }

  // Names red, scores blue; notes their cells and the area the rows stand in.
  void mark(const std::string& scene) {
    auto note = [&](eng::GameObject* g, bool isRed) {
      if (!g || !g->activeInHierarchy()) return;
      auto* t = g->getComponent<eng::Text>();
      t->color = isRed ? kRed : kBlue;
      cells.push_back({g->getComponent<eng::UiRect>()->screenRect(), isRed, t->fontSize * eng::UiRect::canvasScale()});
      texts.push_back(t->text);
    };
    if (scene == "Menu") {
      for (int i = 1; i <= 3; ++i) {
        note(eng::find("Isim" + std::to_string(i)), true);
        note(eng::find("Puan" + std::to_string(i)), false);
      }
      area = eng::find("Liderler")->getComponent<eng::UiRect>()->screenRect();
    } else if (scene == "SkorListesi") {
      auto* ekran = eng::findFirst<velnor::GUI_SkorListesi>();
      for (auto& p : ekran->paneller) {
        note(p->findChild("IsimText"), true);
        note(p->findChild("PuanText"), false);
      }
      area = eng::find("Liste")->getComponent<eng::UiRect>()->screenRect();
    } else {
      eng::GameObject* alan = eng::find("Isim");
      note(alan->findChild("IsimAlanText"), true);
      area = alan->getComponent<eng::UiRect>()->screenRect();
      area = {area.x - 40, area.y - 60, area.w + 80, area.h + 120};  // the field and round it
    }
  }

  int rc = -1;
  bool loaded = false;
  e2e::PngImage image;
  std::vector<Cell> cells;
  std::vector<std::string> texts;
  eng::ScreenRect area{};
};

TEST_P(ListText, LongNamesAndScoresStayInsideTheirCells) {
  run();
  ASSERT_EQ(rc, 0);
  ASSERT_TRUE(loaded);
  const size_t expected = std::string(GetParam()) == "Menu" ? 6u : std::string(GetParam()) == "SkorListesi" ? 32u : 1u;
  ASSERT_EQ(cells.size(), expected) << "rows shown";
  for (const std::string& t : texts) EXPECT_TRUE(t == longName() || t == "2147483647") << t;
  // Every coloured pixel lies in a cell of its own colour (a pixel of slack for smoothing);
  // every cell shows its text.
  auto inside = [](const eng::ScreenRect& r, int x, int y) {
    return x >= r.x - 1 && x <= r.x + r.w + 1 && y >= r.y - 1 && y <= r.y + r.h + 1;
  };
  std::vector<long> shown(cells.size(), 0);
  long strays = 0;
  for (int y = std::max(0, static_cast<int>(area.y)); y < std::min(image.height(), static_cast<int>(area.y + area.h)); ++y)
    for (int x = std::max(0, static_cast<int>(area.x)); x < std::min(image.width(), static_cast<int>(area.x + area.w)); ++x) {
      const e2e::Rgb p = image.at(x, y);
      const bool r = red(p), b = blue(p);
      if (!r && !b) continue;
      bool home = false;
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].isRed == r && inside(cells[i].rect, x, y)) {
          home = true;
          ++shown[i];
          cells[i].top = std::max(cells[i].top, y);
          cells[i].bottom = std::min(cells[i].bottom, y);
        }
      if (!home && ++strays <= 5) ADD_FAILURE() << (r ? "name" : "score") << " pixel outside its cell at " << x << "," << y;
    }
  EXPECT_EQ(strays, 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_GT(shown[i], 20) << "cell " << i << " shows nothing";
    // One line: accents above and the cedilla below take no more than an em and a half.
    EXPECT_LE(cells[i].top - cells[i].bottom, 1.5f * cells[i].em) << "cell " << i << " holds more than one line";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ListText, ::testing::Values("Menu", "SkorListesi", "Ayarlar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
