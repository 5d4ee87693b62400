/*
 * Tests the scenario text format and a full headless run driven by it. The parser tests check the
 * fields each directive fills and the message each bad line gives. The run test registers a small
 * scene, plays scripted input and random draws into it, then compares what the spy component saw
 * with the returned state, the trace and the trace file. The spy reports through a static pointer
 * that must be set before the scene's first frame.
 */
#include <fstream>
#include <sstream>

#include "core_fixture.h"
#include "engine/backend/headless/Scenario.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TempDir.h"

using namespace coretest;

TEST(ScenarioParser, ReadsEveryDirective) {
  const char* text = R"(# a comment
seed 7
dt 0.05
screen 540 960
scene Oyun
language Turkish
device-id abc-123
server http://127.0.0.1:9000
pref int para 250   # coins
pref str DIL TR # not a comment inside a text
random 28 0 27 5
at 3 key-down Up
at 4 pointer-down 10.5 20
at 5 click Duraklat Panel
at 6 type "Isim Alani" Ali & Veli
at 7 app-pause
run 120
)";
  eng::Scenario sc;
  std::string err;
  ASSERT_TRUE(eng::parseScenario(text, sc, err)) << err;
  EXPECT_EQ(*sc.seed, 7u);
  EXPECT_FLOAT_EQ(sc.dt, 0.05f);
  EXPECT_EQ(sc.screenWidth, 540);
  EXPECT_EQ(sc.scene, "Oyun");
  EXPECT_EQ(sc.language, "Turkish");
  EXPECT_EQ(sc.deviceId, "abc-123");
  EXPECT_EQ(sc.server, "http://127.0.0.1:9000");
  ASSERT_EQ(sc.prefs.size(), 2u);
  EXPECT_EQ(sc.prefs[0].intValue, 250);
  // An int pref drops a trailing comment, but a text pref keeps the rest of its line, '#'
  // included.
  EXPECT_EQ(sc.prefs[1].text, "TR # not a comment inside a text");
  ASSERT_EQ(sc.randoms.size(), 1u);
  // The first number is the size of the range and is stored apart; the rest are the draws to hand
  // out, each below it.
  EXPECT_EQ(sc.randoms[0].second, (std::vector<int>{0, 27, 5}));
  ASSERT_EQ(sc.events.size(), 5u);
  EXPECT_EQ(sc.events[1].x, 10.5f);
  // A click takes the rest of the line as the name, so spaces need no quotes; `type` needs them
  // because a text follows the name.
  EXPECT_EQ(sc.events[2].name, "Duraklat Panel");
  EXPECT_EQ(sc.events[3].name, "Isim Alani");
  EXPECT_EQ(sc.events[3].text, "Ali & Veli");
  EXPECT_EQ(sc.frames, 120);
}

TEST(ScenarioParser, BadLinesAreNamed) {
  struct Case { const char* text; const char* needle; };
  for (auto c : {Case{"seed -1\nrun 1", "line 1"}, Case{"run 1\nat 2 key-down Tab", "line 2"},
                 Case{"random 4 4\nrun 1", "line 1"}, Case{"dt 0\nrun 1", "line 1"},
                 Case{"\n\nflip 3\nrun 1", "line 3: unknown directive 'flip'"},
                 Case{"at x key-down Up\nrun 1", "line 1"}, Case{"pref float a 1\nrun 1", "line 1"},
                 Case{"seed 3", "no 'run FRAMES'"},
                 // Each event is read by its own kind's rules.
                 Case{"at 1 warp\nrun 1", "line 1: unknown event 'warp'"},
                 Case{"at 1 key-repeat\nrun 1", "key events need"},
                 Case{"at 1 pointer-move 3\nrun 1", "pointer events need X and Y"},
                 Case{"at 1 click # no name\nrun 1", "click needs an object name"},
                 Case{"at 1 screen 0 5\nrun 1", "screen needs width and height"},
                 Case{"at 1 app-resume now\nrun 1", "app-resume takes no arguments"},
                 Case{"at 1 dt -1\nrun 1", "dt needs a positive number"},
                 Case{"at 1 type\nrun 1", "type needs an object name and a text"},
                 Case{"run 1\nwait-http 5", "line 2: wait-http takes no arguments"},
                 Case{"scene\nrun 1", "scene needs a value"}}) {
    // A fresh scenario for each case, so nothing read from one bad text carries into the next.
    eng::Scenario sc;
    std::string err;
    EXPECT_FALSE(eng::parseScenario(c.text, sc, err)) << c.text;
    EXPECT_NE(err.find(c.needle), std::string::npos) << err;
  }
}

namespace {
// A tiny test scene: a button, a text, a component that notes what input it saw.
struct InputSpy : eng::ComponentOf<InputSpy> {
  // The scene builder creates the spy, so the test hands over its list through this static.
  // update() uses it without a null check.
  static std::vector<std::string>* seen;
  void update() override {
    auto& in = eng::input();
    int f = eng::engine().frameCount();
    if (in.keyDown(eng::Key::Up)) seen->push_back("up@" + std::to_string(f));
    if (in.pointerDown()) seen->push_back("press@" + std::to_string(f));
    if (in.pointerUp()) seen->push_back("release@" + std::to_string(f));
    // Frame 9 comes after the last scripted event, in frame 7, and before the run ends. The first
    // two draws match the scripted range of 28 values; the third has another range.
    if (f == 9) {
      int a = eng::random().range(0, 28);
      int b = eng::random().range(0, 28);
      int c = eng::random().range(5, 9);
      seen->push_back("draw:" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
      eng::log("draws done");
    }
  }
};
std::vector<std::string>* InputSpy::seen = nullptr;

void buildTestScene() {
  auto& canvas = eng::createObject("Canvas");
  auto& label = eng::createObject("Label", &canvas);
  label.addComponent<eng::UiRect>();
  label.addComponent<eng::Text>().text = "Merhaba";
  auto& btn = eng::createObject("Play", &canvas);
  auto& r = btn.addComponent<eng::UiRect>();
  r.anchor = {0.5f, 0.0f};
  r.pivot = {0.5f, 0.0f};
  r.size = {400, 200};  // bottom centre, 400x200 reference px
  btn.addComponent<eng::Button>().addListener([] {
    // Each click overwrites the label, so it names the latest one: frame 4 writes clicked@4, then
    // frame 6 replaces it.
    eng::find("Label")->getComponent<eng::Text>()->text = "clicked@" + std::to_string(eng::engine().frameCount());
  });
  auto& field = eng::createObject("Name", &canvas);
  // Keeps the field from taking the pointer press meant for the button; typing still reaches it by
  // name.
  field.addComponent<eng::UiRect>().raycastTarget = false;
  field.addComponent<eng::InputField>();
  field.addComponent<eng::Text>();
  eng::createObject("Spy").addComponent<InputSpy>();
}
}  // namespace

TEST(ScenarioRun, EventsBeforeHooksClicksTextsRandomAndTrace) {
  // The scenario only names its scene, so the builder must be registered before the run.
  eng::engine().registerScene("Test", buildTestScene);
  std::vector<std::string> seen;
  InputSpy::seen = &seen;
  const char* text = R"(scene Test
seed 1
screen 540 960
pref int para 5
random 28 27 0
at 2 key-down Up
at 3 pointer-down 270 50
at 4 pointer-up 270 50
at 6 click Play
at 7 type Name Çağrı Şen
run 12
)";
  eng::Scenario sc;
  std::string err;
  ASSERT_TRUE(eng::parseScenario(text, sc, err)) << err;
  const testsupport::TempDir dir;
  const std::string tracePath = dir / "trace.jsonl";
  auto res = eng::HeadlessRunner().run(sc, tracePath);
  ASSERT_EQ(res.exitCode, 0);
  // Stops here if an entry is missing, since the lines below index up to seen[3].
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "up@2");
  EXPECT_EQ(seen[1], "press@3");
  EXPECT_EQ(seen[2], "release@4");
  // Scripted draws over 28 values, then the seeded generator; another range is never scripted.
  EXPECT_EQ(seen[3].rfind("draw:27,0,", 0), 0u) << seen[3];
  // The pointer pressed and released inside the button at the bottom: clicked in frame 4;
  // then the scenario's click in frame 6.
  EXPECT_EQ(res.state["texts"]["Canvas/Label"], "clicked@6");
  // Text outside ASCII, with a space in it, arrives whole.
  EXPECT_EQ(res.state["texts"]["Canvas/Name"], "Çağrı Şen");
  EXPECT_EQ(res.state["prefs"]["para"], 5);
  EXPECT_EQ(res.state["scene"], "Test");
  // Frames count from 0, so the last of 12 is 11.
  EXPECT_EQ(res.state["frame"], 11);
  // The trace: the scene load, then the log line, each with its frame; the file holds the same.
  ASSERT_GE(res.trace.size(), 2u);
  EXPECT_EQ(res.trace[0], (nlohmann::json{{"frame", 0}, {"kind", "scene"}, {"name", "Test"}}));
  EXPECT_EQ(res.trace.back(), (nlohmann::json{{"frame", 9}, {"kind", "log"}, {"text", "draws done"}}));
  std::ifstream in(tracePath);
  std::string line;
  size_t lines = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(nlohmann::json::parse(line), res.trace[lines]);
    ++lines;
  }
  // Catches a file shorter than the trace, which the loop alone would accept.
  EXPECT_EQ(lines, res.trace.size());
  InputSpy::seen = nullptr;
}
