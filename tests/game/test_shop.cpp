// The coin counter, the shop panel's opening and closing, and the four power-ups: what each
// purchase costs, when its effect comes and what it does to the board and the pieces.
#include <algorithm>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "engine/platform/FakeAdService.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "play/Nesne.h"
#include "play/Nokta.h"
#include "prefs/Tercihler.h"
#include "shop/ParaGosterge.h"
#include "shop/ParaMenuButon.h"
#include "test_play_support.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr float kDt = 0.05f;  // the panel's waits are whole numbers of these frames

// The text of the object whose path ends in /NAME.
std::string textOf(const nlohmann::json& st, const std::string& name) {
  for (auto& [path, text] : st["texts"].items())
    if (path.size() >= name.size() + 1 && path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
      return text;
  return "<none>";
}

// Frames at which the coins video was shown.
std::vector<int> videoShows(const eng::RunResult& r) {
  std::vector<int> out;
  for (auto& e : gametest::eventsOf(r).of("ad"))
    if (e["unit"] == "video" && e["action"] == "show") out.push_back(e["frame"].get<int>());
  return out;
}

std::string boardLines(const std::map<int, std::string>& rows) {
  std::string s;
  for (auto& [r, t] : rows) s += "board " + std::to_string(r) + " " + t + "\n";
  return s;
}

// The game scene with `coins`, the shop opened at frame 5 and the script's own lines after.
eng::RunResult shop(int coins, const std::vector<std::string>& pieces, const std::string& rest,
                    const std::map<int, std::string>& board = {}) {
  return gametest::runScenario("scene Oyun\nseed 3\nplatform android\npref int para " + std::to_string(coins) + "\n" +
                               playtest::randomLine(pieces) + boardLines(board) + "at 5 click ParaMenuButon\n" + rest);
}

class Dukkan : public playtest::PlayTest {
 protected:
  void TearDown() override {
    PlayTest::TearDown();
    eng::engine().ads = nullptr;
  }
  // Frames with the advert fake's answers delivered, as a scenario run does.
  void adFrames(int n) {
    for (int i = 0; i < n; ++i) {
      ads.beginFrame(eng::engine().frameCount() + 1);
      frames(1, kDt);
    }
  }
  eng::FakeAdService ads;
  velnor::ParaMenuButon& menu() { return *eng::findFirst<velnor::ParaMenuButon>(); }
  eng::GameObject& panel() { return *menu().ParaMenu.get(); }
  float cubukX() { return menu().Cubuk->transform().localPosition().x; }
  std::vector<float> scales() {
    std::vector<float> v;
    for (auto* i : {&menu().Islem1, &menu().Islem2, &menu().Islem3, &menu().Islem4})
      v.push_back(i->get()->transform().localScale().x);
    return v;
  }
  void press(const std::string& name) { eng::engine().clickObject(*eng::find(name)); }
};

TEST_F(Dukkan, OpensAndClosesWithItsCuesAndWaitsAndHoldsTheGameMeanwhile) {
  start({"T", "Kare"});
  // Closed at the start: bar out to the side, buttons collapsed.
  EXPECT_FALSE(panel().activeSelf());
  EXPECT_FLOAT_EQ(cubukX(), 36.0f);
  EXPECT_THAT(scales(), ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(oyun().Duraklat());

  const int height = piece()->Yukseklik;
  const int pressAt = eng::engine().frameCount() + 1;
  press("ParaMenuButon");
  frames(1, kDt);
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_TRUE(oyun().Duraklat());
  frames(30, kDt);  // 1.5 s: the piece would have stepped down by now
  EXPECT_EQ(piece()->Yukseklik, height);
  EXPECT_FLOAT_EQ(cubukX(), 3.0f);
  EXPECT_THAT(scales(), ElementsAre(1.0f, 1.0f, 1.0f, 1.0f));
  auto ev = events();
  EXPECT_THAT(ev.pitches("kaydir"), ElementsAre(1.5, 2.0, 2.1, 2.2, 2.3));
  // 0.3 s, then no cue with the first button, then 0.1 s + 0.1 s between the others.
  auto at = ev.cueFrames("kaydir");
  ASSERT_EQ(at.size(), 5u);
  EXPECT_EQ(at[0], pressAt);
  EXPECT_THAT(std::vector<int>({at[1] - at[0], at[2] - at[1], at[3] - at[2], at[4] - at[3]}), ElementsAre(8, 2, 2, 2));

  const int closeAt = eng::engine().frameCount() + 1;
  press("ParaMenuButon");
  int shownFrames = 0;
  for (; panel().activeSelf() && shownFrames < 60; ++shownFrames) {
    EXPECT_EQ(piece()->Yukseklik, height);
    frames(1, kDt);
  }
  // Active until the last step, 0.1 + 0.1 + 0.1 + 0.3 + 0.3 s after closing began.
  EXPECT_EQ(shownFrames, 18 + 1);
  EXPECT_FLOAT_EQ(cubukX(), 36.0f);
  EXPECT_THAT(scales(), ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
  ev = events();
  EXPECT_THAT(ev.pitches("kaydir"), ElementsAre(1.5, 2.0, 2.1, 2.2, 2.3, 2.3, 2.2, 2.21, 2.0, 1.3));
  at = ev.cueFrames("kaydir");
  EXPECT_EQ(at[5], closeAt);
  EXPECT_THAT(std::vector<int>({at[6] - at[5], at[7] - at[6], at[8] - at[7], at[9] - at[8]}), ElementsAre(2, 2, 2, 6));
  EXPECT_FALSE(oyun().Duraklat());
  frames(25, kDt);  // the game goes on
  EXPECT_GT(piece()->Yukseklik, height);
}

TEST(DukkanSenaryo, TwoQuickPressesOpenThenCloseAndThePanelEndsClosed) {
  auto res = gametest::runScenario("scene Oyun\nseed 1\nat 5 click ParaMenuButon\nat 8 click ParaMenuButon\nrun 120\n");
  EXPECT_EQ(res.state["panels"]["ParaMenu"], false);
  EXPECT_EQ(res.state["held"], false);
  // Both sequences played to their ends.
  EXPECT_EQ(gametest::eventsOf(res).pitches("kaydir").size(), 10u);
}

TEST(DukkanSenaryo, TheCounterShowsTheCoinsInBothTextsFromTheNextFrame) {
  auto none = gametest::runScenario("scene Oyun\npref int para 0\nrun 3\n");
  EXPECT_EQ(textOf(none.state, "paraText"), "0");
  auto some = gametest::runScenario("scene Oyun\npref int para 160\nrun 1\n");
  EXPECT_EQ(textOf(some.state, "paraText"), "160");
  EXPECT_EQ(textOf(some.state, "paraGolgeText"), "160");
}

struct Satin {
  std::string name;
  int price;
};
void PrintTo(const Satin& s, std::ostream* os) { *os << s.name; }

class DukkanFiyat : public ::testing::TestWithParam<Satin> {};

TEST_P(DukkanFiyat, ExactlyThePriceBuysAndLeavesNothingOneCoinLessChangesNothing) {
  const Satin& s = GetParam();
  // Opened at frame 5, bought at frame 60, looked at 2 s later.
  const std::string buy = "at 60 click " + s.name + "\nrun 180\n";
  auto paid = shop(s.price, {"T", "Kare", "L", "Z"}, buy);
  EXPECT_EQ(paid.state["coins"], 0);
  EXPECT_EQ(textOf(paid.state, "paraText"), "0");
  EXPECT_EQ(paid.state["panels"]["ParaMenu"], false);
  EXPECT_EQ(gametest::eventsOf(paid).cues("temizle").size(), 1u);
  EXPECT_NE(paid.state["piece"]["kind"], "T");  // the piece in play was thrown away

  auto shortOf = shop(s.price - 1, {"T", "Kare", "L", "Z"}, buy);
  EXPECT_EQ(shortOf.state["coins"], s.price - 1);
  // The coins video is offered instead (it loaded at the start), and only then.
  EXPECT_EQ(videoShows(shortOf), std::vector<int>{60});
  EXPECT_TRUE(videoShows(paid).empty());
  EXPECT_EQ(shortOf.state["panels"]["ParaMenu"], true);  // the panel stays open
  EXPECT_TRUE(gametest::eventsOf(shortOf).cues("temizle").empty());
  EXPECT_EQ(shortOf.state["piece"]["kind"], "T");
  EXPECT_EQ(shortOf.state["piece"]["height"], 0);
  EXPECT_EQ(shortOf.state["next"], "Kare");
}

INSTANTIATE_TEST_SUITE_P(Hepsi, DukkanFiyat,
                         ::testing::Values(Satin{"ParaliCubuk", 50}, Satin{"ParaliNokta", 75}, Satin{"Deprem", 150},
                                           Satin{"Temizle", 150}),
                         [](const auto& info) { return info.param.name; });

TEST(DukkanSenaryo, TheBarBoughtOverASquarePreviewStartsABarAndThePreviewDrawsAfresh) {
  auto r = shop(100, {"T", "Kare", "L"}, "at 60 click ParaliCubuk\nrun 120\n");
  EXPECT_EQ(r.state["piece"]["kind"], "Cubuk");
  EXPECT_EQ(r.state["piece"]["height"], 0);
  EXPECT_EQ(r.state["next"], "L");
  EXPECT_EQ(r.state["coins"], 50);
}

TEST(DukkanSenaryo, TheSingleBoxTakesItsRowWithItAndThatPassPaysNothing) {
  // The box falls in column 1 of an otherwise three-box bottom row.
  const std::map<int, std::string> board{{17, "X.XX..........."}};
  auto r = shop(100, {"T", "Kare", "L"}, "at 60 click ParaliNokta\nat 120 key-down Down\nat 121 key-up Down\nrun 300\n", board);
  EXPECT_EQ(r.state["board"][17], "...............");
  EXPECT_EQ(r.state["lines"], 0);
  EXPECT_EQ(r.state["coins"], 25);
  EXPECT_EQ(r.state["score"], 14);  // the fast drop's 14 rows only
  EXPECT_EQ(gametest::eventsOf(r).cues("yoket").size(), 1u);
}

TEST(DukkanSenaryo, TheClearTakesRowsTenToSeventeenOneByOneWithNoScore) {
  std::map<int, std::string> board;
  for (int row = 10; row < 18; ++row) board[row] = row % 2 ? "X.X.X.X........" : ".X...XXXXX.....";
  auto r = shop(150, {"T", "Kare", "L"}, "at 60 click Temizle\nrun 200\n", board);
  for (int row = 0; row < 18; ++row) EXPECT_EQ(r.state["board"][row], "...............") << row;
  auto ev = gametest::eventsOf(r);
  EXPECT_THAT(ev.pitches("yoket"), ElementsAreArray(std::vector<double>{1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8}));
  EXPECT_EQ(r.state["score"], 0);
  EXPECT_EQ(r.state["lines"], 0);
  EXPECT_EQ(r.state["coins"], 0);
  // A newly drawn piece starts at the top; the preview moves on.
  EXPECT_EQ(r.state["piece"]["kind"], "L");
  EXPECT_EQ(r.state["held"], false);
}

TEST(DukkanSenaryo, TheEarthquakeDropsEveryBoxAndARowItFillsClearsAndScores) {
  // Column 5: boxes in rows 5 and 9 over empty cells; row 17 lacks only column 5.
  const std::map<int, std::string> board{{5, ".....X........."}, {9, ".....X...X....."}, {17, "XXXXX.XXXXXXXXX"}};
  auto r = shop(150, {"T", "Kare", "L"}, "at 60 click Deprem\nrun 200\n", board);
  // Row 17 filled by the lower box and cleared: the upper box from row 16 comes down to 17,
  // with the other column's box.
  EXPECT_EQ(r.state["board"][16], "...............");
  EXPECT_EQ(r.state["board"][17], ".....X...X.....");
  EXPECT_EQ(r.state["score"], 11);
  EXPECT_EQ(r.state["lines"], 1);
  EXPECT_EQ(r.state["held"], false);
  EXPECT_EQ(r.state["piece"]["kind"], "L");
}

TEST_F(Dukkan, TheEarthquakeStacksAColumnAtTheBottomInItsOrderAndHoldsTheGameUntilThen) {
  start({"T", "Kare", "L"}, {{5, ".....X........."}, {9, ".....X........."}});
  velnor::Tercihler::Para(150);
  eng::GameObject* upper = map().Kutular.getNesne(5, 5);
  eng::GameObject* lower = map().Kutular.getNesne(5, 9);
  press("ParaMenuButon");
  frames(20, kDt);
  press("Deprem");
  frames(1, kDt);
  EXPECT_TRUE(velnor::Oyun::oyunDuraklat);  // held from the purchase on
  frames(16, kDt);                           // 0.8 s after the purchase
  EXPECT_FALSE(velnor::Oyun::oyunDuraklat);
  EXPECT_EQ(map().Kutular.getNesne(5, 16), upper);
  EXPECT_EQ(map().Kutular.getNesne(5, 17), lower);
  EXPECT_EQ(map().Kutular.getNesne(5, 5), nullptr);
  EXPECT_EQ(map().Kutular.getNesne(5, 9), nullptr);
  frames(10, kDt);
  EXPECT_FLOAT_EQ(upper->transform().localPosition().y, 1.0f);  // glided to row 16's height
}

TEST_F(Dukkan, AnEarthquakeGoneWithItsSceneBeforeItsEffectLeavesTheNextGameUnheld) {
  start({"T", "Kare", "L"});
  velnor::Tercihler::Para(150);
  press("ParaMenuButon");
  frames(20, kDt);
  press("Deprem");
  frames(4, kDt);
  ASSERT_TRUE(velnor::Oyun::oyunDuraklat);
  eng::loadScene("Oyun");
  frames(2, kDt);
  EXPECT_FALSE(velnor::Oyun::oyunDuraklat);
  EXPECT_FALSE(oyun().Duraklat());
}

TEST(DukkanSenaryo, TwoPowerUpsBoughtInQuickSuccessionBothPayAndBothRun) {
  // The second is bought while the first one's closing is under way; that closing hides the
  // panel before the second effect is due.
  const std::map<int, std::string> board{{16, "X.X.X.X.X......"}, {17, "XX.XX.XX.XX...."}};
  auto r = shop(300, {"T", "Kare", "L", "Z"}, "at 60 click ParaliCubuk\nat 72 click Temizle\nrun 240\n", board);
  EXPECT_EQ(r.state["coins"], 100);
  auto ev = gametest::eventsOf(r);
  EXPECT_EQ(ev.cues("temizle").size(), 2u);
  EXPECT_EQ(r.state["board"][16], "...............");
  EXPECT_EQ(r.state["board"][17], "...............");
  EXPECT_EQ(r.state["panels"]["ParaMenu"], false);
  EXPECT_EQ(r.state["held"], false);
}

TEST(DukkanSenaryo, ASecondEarthquakeKeepsTheGameHeldUntilItsOwnEffect) {
  // Bought at 60 and 72: the first effect comes at 108 and the panel hides at 114, the second
  // effect only at 120. The first one's effect and its clearing pass must not let the game
  // go meanwhile.
  const std::string buys = "at 60 click Deprem\nat 72 click Deprem\n";
  for (int frame : {110, 117}) {
    auto r = shop(300, {"T", "Kare", "L", "Z"}, buys + "run " + std::to_string(frame) + "\n");
    EXPECT_EQ(r.state["held"], true) << frame;
  }
  auto r = shop(300, {"T", "Kare", "L", "Z"}, buys + "run 117\n");
  EXPECT_EQ(r.state["panels"]["ParaMenu"], false);
  EXPECT_EQ(r.state["coins"], 0);
  auto after = shop(300, {"T", "Kare", "L", "Z"}, buys + "run 200\n");
  EXPECT_EQ(after.state["held"], false);
  EXPECT_EQ(gametest::eventsOf(after).cues("temizle").size(), 2u);
}

TEST_F(Dukkan, TheVideoButtonShowsWhetherACoinsVideoIsReadyFromTheFirstFrameItIs) {
  ads.setStanding({"delay", "10"});  // the coins video loads 10 frames after it is asked for
  eng::engine().ads = &ads;
  start({"T", "Kare"});
  auto* g = eng::findFirst<velnor::ParaGosterge>();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->VideoIzleAktif, g->VideoIzlePasif);
  auto shown = [&] { return g->VideoIzleButonImage->sprite; };
  int frames = 0;
  for (; !velnor::AdManager::elmasReklamHazir() && frames < 30; ++frames) {
    EXPECT_EQ(shown(), g->VideoIzlePasif);
    adFrames(1);
  }
  ASSERT_TRUE(velnor::AdManager::elmasReklamHazir());
  EXPECT_GE(frames, 9);
  EXPECT_EQ(shown(), g->VideoIzleAktif);
  // Shown, it is used up: the button goes passive again until the next one loads.
  const int coins = velnor::Tercihler::Para();
  press("videoIzleButon");
  adFrames(1);
  EXPECT_FALSE(velnor::AdManager::elmasReklamHazir());
  EXPECT_EQ(shown(), g->VideoIzlePasif);
  EXPECT_EQ(velnor::Tercihler::Para(), coins);  // no reward came
}

}  // namespace

namespace {

// Each card names its power-up and says what it does, in the game's language; a card the
// coins do not reach says instead that its press offers the coins video, and changes back
// as soon as the coins reach it.
TEST(DukkanKart, NamesInBothLanguagesAndTheCardsTheCoinsDoNotReachSaySo) {
  struct Case {
    const char* dil;
    const char* ad;        // the bar's name
    const char* aciklama;  // what the bar does
    const char* yetersiz;  // a card out of reach
  };
  for (const Case& c : {Case{"EN", "Bar", "Your piece becomes a bar", "Watch a video for coins"},
                        Case{"TR", "Çubuk", "Parçan çubuk olur", "Video izle, altın kazan"}}) {
    SCOPED_TRACE(c.dil);
    // 60 coins reach the bar alone; with the 100 of the video that a press on a card out of
    // reach offers, every card is in reach.
    auto r = shop(60, {"T", "Kare"}, std::string("pref str DIL ") + c.dil + "\nrun 30\n");
    EXPECT_EQ(textOf(r.state, "ParaliCubuk/Ad"), c.ad);
    EXPECT_EQ(textOf(r.state, "ParaliCubuk/Aciklama"), c.aciklama);
    for (const char* g : {"ParaliNokta", "Deprem", "Temizle"}) EXPECT_EQ(textOf(r.state, std::string(g) + "/Aciklama"), c.yetersiz) << g;

    auto zengin = shop(60, {"T", "Kare"},
                       std::string("pref str DIL ") + c.dil + "\nat 20 click ParaliNokta\nad video reward 100 coins\nrun 60\n");
    EXPECT_EQ(zengin.state["coins"], 160);  // the press offered the video, which paid
    EXPECT_NE(textOf(zengin.state, "ParaliNokta/Aciklama"), c.yetersiz);
    EXPECT_NE(textOf(zengin.state, "Temizle/Aciklama"), c.yetersiz);
  }
}

}  // namespace

namespace {

// The single box bought in the shop glows gold over its texture, unlike every box that
// falls by itself, so the player sees what was paid for.
TEST_F(Dukkan, TheBoughtSingleBoxLooksUnlikeEveryNormalBox) {
  start({"T", "Kare"});
  auto look = [](const velnor::Nesne& n) {
    float most = 0.0f;
    for (int i = 0; i < n.transform().childCount(); ++i)
      if (auto* r = n.transform().child(i).gameObject().getComponent<eng::MeshRenderer>(); r && r->enabled)
        most = std::max(most, r->material.emission);
    return most;
  };
  EXPECT_EQ(look(*piece()), 0.0f);
  velnor::Tercihler::Para(100);
  press("ParaMenuButon");
  frames(30, kDt);
  press("ParaliNokta");
  frames(20, kDt);  // the effect comes 0.8 s after the purchase
  ASSERT_NE(dynamic_cast<velnor::Nokta*>(piece()->secilenNesneTuru.get()), nullptr);
  EXPECT_GT(look(*piece()), 0.5f);
}

}  // namespace
