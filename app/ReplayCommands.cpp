/*
 * Checks stored replays and converts them for the command line. Each entry point starts with
 * load(), which reads and decodes the file or reports the reason on stderr. verifyReplay() then
 * plays the game in a HeadlessRunner and turns the verdict found in the final state into an exit
 * code. replayToScenario() plays nothing: it rewrites the recording as text, with the starting
 * conditions first, then the events frame by frame, and the run length last.
 */
#include "app/ReplayCommands.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"
#include "engine/platform/AtomicFile.h"

namespace velnor_app {

namespace {

// Both steps report through the same error string. The test of bytes must come first, because
// decoding dereferences it.
std::optional<eng::Replay> load(const std::string& path) {
  std::string error;
  const auto bytes = eng::readRegularFile(path, eng::Replay::kMaxFileBytes, &error);
  eng::Replay r;
  if (!bytes || !eng::decodeReplay(*bytes, r, error)) {
    std::cerr << path << ": cannot use the replay (" << error << ")\n";
    return std::nullopt;
  }
  return r;
}

// Nine significant digits let a float read back as exactly the same value, so frame times and
// positions survive the text: 0.1f is written as 0.100000001.
std::string number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}

// The table is indexed by the enum's value, so its order has to follow eng::Key.
const char* keyName(eng::Key k) {
  static const char* const kNames[] = {"Up", "Down", "Left", "Right", "Space", "Escape", "Return", "Backspace"};
  const auto i = static_cast<size_t>(k);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "Up";
}

}  // namespace

bool checkReplayFile(const std::string& path) { return load(path).has_value(); }

int verifyReplay(const std::string& path) {
  const auto r = load(path);
  if (!r) return 2;
  eng::Scenario sc;
  sc.scene = "Oyun";
  sc.screenWidth = r->screenWidth;
  sc.screenHeight = r->screenHeight;
  // The game's last second and its way out come after the recording.
  sc.frames = r->frames() + 120;
  sc.extensions.push_back({"replay", {path}, 0});
  eng::setLogEcho(false);
  eng::HeadlessRunner runner;
  const eng::RunResult res = runner.run(sc);
  // A run that fails shares code 2 with an unusable file; 1 is left for a replay that differs or
  // does not reach its end.
  if (res.exitCode != 0) return 2;
  const auto& v = res.state["replay"]["verdict"];
  if (v.is_null()) {
    std::cerr << path << ": the replay did not play to its end\n";
    return 1;
  }
  if (v["same"].get<bool>()) {
    std::cout << "replay verified: the game played out as recorded (" << r->frames() << " frames, score "
              << r->note("puan") << ")\n";
    return 0;
  }
  std::cout << "replay differs at frame " << v["firstDifference"].get<int>() << ": " << v["why"].get<std::string>()
            << "\n";
  return 1;
}

int replayToScenario(const std::string& path, const std::string& out) {
  const auto r = load(path);
  if (!r) return 2;
  std::string s;
  // Frames count from 0, so a recording of 600 frames names 599 as the game over.
  s += "# A recorded game: score " + r->note("puan") + ", level " + r->note("seviye") + ", " + r->note("cubuk") +
       " lines, " + r->note("sure") + " s of play, game over in frame " + std::to_string(r->frames() - 1) + ".\n";
  s += "scene Oyun\n";
  s += "screen " + std::to_string(r->screenWidth) + " " + std::to_string(r->screenHeight) + "\n";
  s += "seed " + std::to_string(r->random.seed) + " " + std::to_string(r->random.drawn) + "\n";
  // One line per entry, the key first: key 4 with values 2 and 0 gives "random 4 2 0".
  for (auto& [n, vals] : r->random.scripted) {
    s += "random " + std::to_string(n);
    // Two appends: g++ 12 sees an overlap that is not there in " " + a temporary (-Wrestrict).
    for (int v : vals) s.append(" ").append(std::to_string(v));
    s += "\n";
  }
  // The value's first character picks the type and its text begins at the third: a note pref.ses
  // holding "i:1" becomes "pref int ses 1". The length test comes first because substr(2) throws
  // on a shorter value.
  for (auto& [name, value] : r->notes) {
    if (name.rfind("pref.", 0) != 0 || value.size() < 2) continue;
    s += std::string("pref ") + (value[0] == 'i' ? "int " : "str ") + name.substr(5) + " " + value.substr(2) + "\n";
  }
  if (r->note("oyunDuraklat") == "1") s += "# the game started held by a clearing pass; a scenario cannot say so\n";
  if (r->heldAtStart.keys || r->heldAtStart.pointer)
    s += "# keys or the pointer were held down as the game started; a scenario cannot say so\n";
  // The first frame time stands without a frame number, and later ones are written only on a
  // change: 0.5, 0.5, 0.25 gives "dt 0.5" and then "at 2 dt 0.25".
  if (!r->frameTimes.empty()) s += "dt " + number(r->frameTimes[0]) + "\n";
  size_t e = 0;
  for (int f = 0; f < r->frames(); ++f) {
    if (f > 0 && r->frameTimes[static_cast<size_t>(f)] != r->frameTimes[static_cast<size_t>(f - 1)])
      s += "at " + std::to_string(f) + " dt " + number(r->frameTimes[static_cast<size_t>(f)]) + "\n";
    // e moves through the events once across all frames, so they must be stored in frame order;
    // one that is out of order would stop it and leave out everything after.
    for (; e < r->events.size() && r->events[e].frame == f; ++e) {
      const eng::ReplayEvent& ev = r->events[e];
      const std::string at = "at " + std::to_string(f) + " ";
      const std::string xy = number(ev.x) + " " + number(ev.y);
      using K = eng::ReplayEvent::Kind;
      switch (ev.kind) {
        case K::KeyDown: s += at + "key-down " + keyName(ev.key) + "\n"; break;
        case K::KeyUp: s += at + "key-up " + keyName(ev.key) + "\n"; break;
        case K::KeyRepeat: s += at + "key-repeat " + keyName(ev.key) + "\n"; break;
        case K::PointerDown: s += at + "pointer-down " + xy + "\n"; break;
        case K::PointerMove: s += at + "pointer-move " + xy + "\n"; break;
        case K::PointerUp: s += at + "pointer-up " + xy + "\n"; break;
        case K::Text: s += at + "text " + std::string(r->textOf(ev)) + "\n"; break;
        case K::Click: s += at + "click " + std::string(r->textOf(ev)) + "\n"; break;
        case K::AppPause: s += at + "app-pause\n"; break;
        case K::AppResume: s += at + "app-resume\n"; break;
        // A screen event carries the new width and height in x and y, written here as whole
        // numbers.
        case K::Screen:
          s += at + "screen " + std::to_string(static_cast<int>(ev.x)) + " " + std::to_string(static_cast<int>(ev.y)) + "\n";
          break;
        // The text's prefix decides the line: "odul 10" in frame 300 becomes "at 300 ad video
        // reward 10 coins", a board line is copied without a frame, and other texts are kept as
        // comments.
        case K::Game:
          // Board lines are laid after the first frame's set-up, as a scenario lays them.
          if (r->textOf(ev).rfind("board ", 0) == 0)
            s += std::string(r->textOf(ev)) + "\n";
          // The coins a video paid: the advert stand-in pays them in the same frame.
          else if (r->textOf(ev).rfind("odul ", 0) == 0)
            s += at + "ad video reward " + std::string(r->textOf(ev).substr(5)) + " coins\n";
          else
            s += "# " + std::string(r->textOf(ev)) + " in frame " + std::to_string(f) + ": a scenario cannot say so\n";
          break;
        case K::Count: break;
      }
    }
  }
  // The length is the recording's own, without the extra frames that verifyReplay() adds.
  s += "run " + std::to_string(r->frames()) + "\n";
  std::string error;
  // The file is written only once the whole text is built, so a replay that cannot be loaded
  // leaves an existing one untouched.
  if (!eng::writeFileAtomically(out, s, &error)) {
    std::cerr << out << ": cannot write the scenario (" << error << ")\n";
    return 2;
  }
  return 0;
}

}  // namespace velnor_app
