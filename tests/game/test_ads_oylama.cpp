// The rating prompt on the main menu through the scenario runner and the review fake: the
// showing counter, the panel's buttons and texts, and the review flow it starts.
#include <algorithm>

#include "test_scenario_support.h"

using gametest::eventsOf;
using gametest::runScenario;

namespace {

const std::string kMenu = "scene Menu\nserver http://127.0.0.1:1\n";

bool panelOpen(const eng::RunResult& r) { return r.state["panels"].value("oylaPanel", false); }

std::vector<std::string> reviewActions(const gametest::Events& ev) { return ev.field("review", "action"); }

// The panel opened by its button at frame 40 (the menu takes clicks from then), Rate at 45.
const std::string kRate = kMenu + "at 40 click oylaButon\nat 45 click RateButon\n";

}  // namespace

TEST(Oylama, PanelOpensByItselfOnlyWhenTheCounterStandsAtTenOrTwenty) {
  // The counter before this showing: a fresh install's 11th qualifying showing finds 10.
  struct Case { int before; bool opens; };
  for (auto c : {Case{0, false}, Case{9, false}, Case{10, true}, Case{11, false}, Case{20, true}, Case{21, false}}) {
    const std::string n = std::to_string(c.before);
    auto res = runScenario(kMenu + "pref int calistirma_sayisi " + n + "\nrun 200\n");
    auto ev = eventsOf(res);
    EXPECT_EQ(panelOpen(res), c.opens) << n;
    EXPECT_EQ(res.state["prefs"]["calistirma_sayisi"], c.before + 1) << n;
    auto logs = ev.logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "3sn işlemi çalıştırıldı, sayac: " + n), 1) << n;
    EXPECT_TRUE(ev.cues("menuac").empty()) << n;  // no cue when it opens by itself
  }
}

TEST(Oylama, ShowingOfThreeSecondsOrLessCountsNothing) {
  // 180 frames of 1/60 s make 3 s exactly: not more than three.
  auto res = runScenario(kMenu + "pref int calistirma_sayisi 10\nrun 180\n");
  EXPECT_EQ(res.state["prefs"]["calistirma_sayisi"], 10);
  EXPECT_FALSE(panelOpen(res));
  EXPECT_FALSE(eventsOf(res).logged("3sn işlemi"));
}

TEST(Oylama, OpenButtonWithTheMenuCueCloseButtonWithItsOwn) {
  auto opened = runScenario(kMenu + "at 40 click oylaButon\nrun 50\n");
  EXPECT_TRUE(panelOpen(opened));  // before the three seconds
  EXPECT_EQ(eventsOf(opened).cues("menuac").size(), 1u);

  auto closed = runScenario(kMenu + "at 40 click oylaButon\nat 45 click CloseButon\nrun 50\n");
  EXPECT_FALSE(panelOpen(closed));
  EXPECT_EQ(eventsOf(closed).cues("menukapat").size(), 1u);
}

TEST(Oylama, TurkishTextsOverTheEnglishLayout) {
  const std::string kMesaj = "Canvas/oylaPanel/OylaKutu/MesajText";
  const std::string kOyla = "Canvas/oylaPanel/OylaKutu/RateButon/OylaText";
  const std::string kKapat = "Canvas/oylaPanel/OylaKutu/CloseButon/KapatText";
  auto tr = runScenario(kMenu + "language Turkish\nat 40 click oylaButon\nrun 45\n");
  auto& t = tr.state["texts"];
  EXPECT_EQ(t[kMesaj], "Velnor'u beğendiyseniz, lütfen değerlendirmek için bir dakikanızı ayırın!");
  EXPECT_EQ(t[kOyla], "Oyla");
  EXPECT_EQ(t[kKapat], "Kapat");
  auto en = runScenario(kMenu + "language English\nat 40 click oylaButon\nrun 45\n");
  EXPECT_EQ(en.state["texts"][kOyla], "Rate");
  EXPECT_EQ(en.state["texts"][kKapat], "Close");
  EXPECT_NE(en.state["texts"][kMesaj].get<std::string>().find("rate"), std::string::npos);
}

TEST(Oylama, RateRunsTheReviewFlowAndClosesTheSecondAfter) {
  struct Case {
    const char* answer;  // the review fake's standing answer
    std::vector<std::string> logs;
    std::vector<std::string> actions;
  };
  const std::vector<Case> cases = {
      {"", {"RequestReviews", "LaunchReview", "LaunchReview çalıştı"}, {"request", "launch"}},
      {"review request-error 3\n", {"RequestReviews", "3"}, {"request"}},
      {"review no-info\n", {"RequestReviews", "LaunchReview", "The review information is absent"}, {"request"}},
      {"review launch-error 2\n", {"RequestReviews", "LaunchReview", "LaunchReview çalıştı", "2"}, {"request", "launch"}},
  };
  for (const auto& c : cases) {
    auto res = runScenario(kRate + c.answer + "run 110\n");
    auto ev = eventsOf(res);
    std::vector<std::string> flow;
    for (auto& l : ev.logs())
      if (l == "RequestReviews" || l.rfind("LaunchReview", 0) == 0 || l == "The review information is absent" ||
          l == "2" || l == "3")
        flow.push_back(l);
    EXPECT_EQ(flow, c.logs) << c.answer;
    EXPECT_EQ(reviewActions(ev), c.actions) << c.answer;
    EXPECT_FALSE(panelOpen(res)) << c.answer;
  }
  // Rate at frame 45: the panel stands until the second is up at frame 105.
  EXPECT_TRUE(panelOpen(runScenario(kRate + "run 105\n")));
  EXPECT_FALSE(panelOpen(runScenario(kRate + "run 106\n")));
}

TEST(Oylama, HidingThePanelStopsReviewsStillUnderWay) {
  // The store answers two seconds late; the panel hides after one: no launch ever follows,
  // for either of two presses.
  auto res = runScenario(kRate + "review delay 120\nat 50 click RateButon\nrun 300\n");
  auto ev = eventsOf(res);
  EXPECT_EQ(reviewActions(ev), (std::vector<std::string>{"request", "request"}));
  auto logs = ev.logs();
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "RequestReviews"), 2);
  EXPECT_FALSE(ev.logged("LaunchReview"));

  // An answer at a frame settles the request under way: an error within the second is logged.
  auto late = runScenario(kRate + "review delay 120\nat 70 review request-error 5\nrun 300\n");
  EXPECT_TRUE(eventsOf(late).logged("5"));
  EXPECT_FALSE(eventsOf(late).logged("LaunchReview"));
}
