/*
 * Parses scenario text into a Scenario, line by line. parseScenario splits a line into words, cuts
 * its comment and asks readerOf for the reader of the first word; that reader checks the
 * arguments, stores them and returns an empty string, or returns the reason for refusal. Lines
 * starting with "at" go through a second table, in readAt, that picks a reader by event. The first
 * refused line ends the parse, and what earlier lines stored stays in the Scenario.
 */
#include "engine/backend/headless/Scenario.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/platform/FakeAdService.h"
#include "engine/platform/FakeReviewService.h"

namespace eng {

namespace {
bool toInt(const std::string& s, int& v) {
  // The end check refuses trailing characters: "12" passes, "12x" stops after two characters and
  // fails.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool toFloat(const std::string& s, float& v) {
  // stof throws on text that is no number or is out of range; `used` catches the rest, as "1.5s"
  // converts only three of its four characters.
  try {
    size_t used = 0;
    v = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// The answer words of an "ad" or "review" line; "" when they are fine.
std::string checkServiceAnswer(const std::string& service, const std::vector<std::string>& words) {
  return service == "ad" ? FakeAdService::check(words) : FakeReviewService::check(words);
}

// isspace is undefined for negative values, which the bytes of non-ASCII text have where char is
// signed, hence the cast.
bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Moves `i` past the next word, into `word` when given; "double quoted" words may hold
// spaces. False when only blanks are left.
bool nextWord(const std::string& line, size_t& i, std::string* word) {
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size()) return false;
  // A quote counts only at the start of a word: a"b c" gives the two words a"b and c".
  const bool quoted = line[i] == '"';
  if (quoted) ++i;
  const size_t start = i;
  while (i < line.size() && (quoted ? line[i] != '"' : !blank(line[i]))) ++i;
  if (word) *word = line.substr(start, i - start);
  // Steps over the closing quote. A word whose quote is never closed runs to the end of the line,
  // and "" is a valid, empty word.
  if (quoted && i < line.size()) ++i;
  return true;
}

// The rest of the line after `n` words, as written (for texts with spaces); a single quoted
// word is unquoted.
std::string restAfter(const std::string& line, size_t n) {
  size_t i = 0;
  for (size_t w = 0; w < n; ++w) nextWord(line, i, nullptr);
  while (i < line.size() && blank(line[i])) ++i;
  std::string rest = line.substr(i);
  while (!rest.empty() && blank(rest.back())) rest.pop_back();
  // The quotes come off only when the second one is the last character: "a b" loses them, while
  // "a" "b" stays as written.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"' && rest.find('"', 1) == rest.size() - 1)
    rest = rest.substr(1, rest.size() - 2);
  return rest;
}

bool keyByName(const std::string& name, Key& key) {
  static constexpr std::pair<const char*, Key> kKeys[] = {{"Up", Key::Up},       {"Down", Key::Down},
                                                          {"Left", Key::Left},   {"Right", Key::Right},
                                                          {"Space", Key::Space}, {"Escape", Key::Escape},
                                                          {"Return", Key::Return}, {"Backspace", Key::Backspace}};
  for (auto& [n, k] : kKeys)
    if (name == n) {
      key = k;
      return true;
    }
  return false;
}

// Directives that set one text of the scenario.
std::string Scenario::* textSetting(const std::string& directive) {
  // Members rather than values, so one reader can set whichever text the directive names; null
  // tells readerOf that the directive is not of this kind.
  static const std::pair<const char*, std::string Scenario::*> kTexts[] = {
      {"scene", &Scenario::scene},   {"language", &Scenario::language}, {"device-id", &Scenario::deviceId},
      {"server", &Scenario::server}, {"data-dir", &Scenario::dataDir}};
  for (auto& [n, field] : kTexts)
    if (directive == n) return field;
  return nullptr;
}
}  // namespace

std::vector<std::string> scenarioWords(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  std::string w;
  while (nextWord(line, i, &w)) out.push_back(w);
  return out;
}

namespace {

// One line of a scenario: its words (after any comment), the text they came from, and the
// line as written, for the text arguments that may hold a '#'.
struct Line {
  std::vector<std::string> w;
  // parseScenario may cut text at a '#', and w is then split again from it; raw keeps the whole
  // line for text arguments and error messages.
  std::string text, raw;
  int number = 0;
  bool has(size_t n) const { return w.size() == n; }
};

// A reader of one directive or event: "" when the line was read, else what is wrong with it.
using Reader = std::string (*)(const Line&, Scenario&);
using EventReader = std::string (*)(const Line&, ScenarioEvent&);

// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping to a
// huge value.
bool toUnsigned(const std::string& t, unsigned long long& out) {
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool toScreen(const std::string& w, const std::string& h, int& width, int& height) {
  return toInt(w, width) && toInt(h, height) && width > 0 && height > 0;
}

std::string readSeed(const Line& l, Scenario& sc) {
  // A seed is any 32-bit value; a second number skips that many raw draws (a game recorded
  // after the generator had been in use).
  unsigned long long v = 0, drawn = 0;
  // The word count is tested first, which keeps the indexing within the line. 4294967295 is the
  // largest seed accepted.
  if ((!l.has(2) && !l.has(3)) || !toUnsigned(l.w[1], v) || v > 0xffffffffull ||
      (l.has(3) && (!toUnsigned(l.w[2], drawn) || drawn > Random::kMaxDrawn)))
    return "seed needs a non-negative integer (and optionally the raw draws already taken, at most " +
           std::to_string(Random::kMaxDrawn) + ")";
  sc.seed = static_cast<uint32_t>(v);
  sc.seedDrawn = drawn;
  return "";
}

std::string readDt(const Line& l, Scenario& sc) {
  float v;
  // Written as a negated comparison so that NaN, which stof can return, is refused as well.
  if (!l.has(2) || !toFloat(l.w[1], v) || !(v > 0.0f)) return "dt needs a positive number of seconds";
  sc.dt = v;
  return "";
}

std::string readScreen(const Line& l, Scenario& sc) {
  // The sizes are written straight into the Scenario, so a refused line may already have changed
  // the width.
  if (!l.has(3) || !toScreen(l.w[1], l.w[2], sc.screenWidth, sc.screenHeight))
    return "screen needs width and height in pixels";
  return "";
}

std::string readPref(const Line& l, Scenario& sc) {
  if (l.w.size() < 3) return "pref needs a type (int or str), a key and a value";
  ScenarioPref p;
  p.key = l.w[2];
  if (l.w[1] == "int") {
    if (!l.has(4) || !toInt(l.w[3], p.intValue)) return "pref int needs an integer value";
    p.isInt = true;
  } else if (l.w[1] == "str") {
    // Taken from raw, so spaces and '#' belong to the value. Three words are enough here: a str
    // preference with nothing after its key stores an empty text.
    p.text = restAfter(l.raw, 3);
  } else {
    return "pref type must be int or str";
  }
  sc.prefs.push_back(p);
  return "";
}

std::string readRandom(const Line& l, Scenario& sc) {
  int n;
  if (l.w.size() < 3 || !toInt(l.w[1], n) || n <= 0) return "random needs a range size N and at least one value";
  std::vector<int> vals;
  for (size_t i = 2; i < l.w.size(); ++i) {
    int v;
    // With "random 6 0 5" both values pass; "random 6 6" is refused, since a range of 6 ends at 5.
    if (!toInt(l.w[i], v) || v < 0 || v >= n) return "random values must be integers in 0 .. N-1";
    vals.push_back(v);
  }
  sc.randoms.push_back({n, vals});
  return "";
}

std::string readRun(const Line& l, Scenario& sc) {
  int n;
  if (!l.has(2) || !toInt(l.w[1], n) || n < 0) return "run needs a number of frames";
  // A later run line replaces an earlier one, and 0 frames is accepted.
  sc.frames = n;
  return "";
}

std::string readServiceAnswer(const Line& l, Scenario& sc) {
  std::vector<std::string> args(l.w.begin() + 1, l.w.end());
  std::string why = checkServiceAnswer(l.w[0], args);
  if (why.empty()) sc.serviceAnswers.push_back({l.w[0], args});
  return why;
}

std::string readWaitHttp(const Line& l, Scenario& sc) {
  if (!l.has(1)) return "wait-http takes no arguments";
  sc.waitHttp = true;
  return "";
}

// The events of "at FRAME EVENT ...": the words from the fourth on are the event's.
std::string readKeyEvent(const Line& l, ScenarioEvent& e) {
  if (!l.has(4) || !keyByName(l.w[3], e.key))
    return "key events need one of Up, Down, Left, Right, Space, Escape, Return, Backspace";
  return "";
}

std::string readTextEvent(const Line& l, ScenarioEvent& e) {
  // Read from raw, so a '#' is typed text here: "at 5 text a #1" types a #1.
  e.text = restAfter(l.raw, 3);
  return e.text.empty() ? "text needs the text typed" : "";
}

std::string readPointerEvent(const Line& l, ScenarioEvent& e) {
  if (!l.has(5) || !toFloat(l.w[3], e.x) || !toFloat(l.w[4], e.y)) return "pointer events need X and Y in pixels";
  return "";
}

std::string readClickEvent(const Line& l, ScenarioEvent& e) {
  // Read from text, so a trailing comment is dropped and a name with spaces needs no quotes.
  e.name = restAfter(l.text, 3);
  return e.name.empty() ? "click needs an object name" : "";
}

std::string readTypeEvent(const Line& l, ScenarioEvent& e) {
  if (l.w.size() < 4) return "type needs an object name and a text";
  // The name is one word here because the text follows it, so a name with spaces must be quoted.
  // The text may be empty.
  e.name = l.w[3];
  e.text = restAfter(l.raw, 4);
  return "";
}

std::string readDtEvent(const Line& l, ScenarioEvent& e) {
  if (!l.has(4) || !toFloat(l.w[3], e.x) || !(e.x > 0.0f)) return "dt needs a positive number of seconds";
  return "";
}

std::string readScreenEvent(const Line& l, ScenarioEvent& e) {
  int a, b;
  if (!l.has(5) || !toScreen(l.w[3], l.w[4], a, b)) return "screen needs width and height in pixels";
  // The event carries the size in x and y; the runner casts both back to int.
  e.x = static_cast<float>(a);
  e.y = static_cast<float>(b);
  return "";
}

std::string readAppEvent(const Line& l, ScenarioEvent& e) { return l.has(3) ? "" : e.kind + " takes no arguments"; }

std::string readServiceEvent(const Line& l, ScenarioEvent& e) {
  // readAt has made sure of at least three words, so this range is valid, and empty when no answer
  // words follow.
  e.args.assign(l.w.begin() + 3, l.w.end());
  return checkServiceAnswer(e.kind, e.args);
}

std::string readAt(const Line& l, Scenario& sc) {
  static constexpr std::pair<const char*, EventReader> kEvents[] = {
      {"key-down", readKeyEvent},         {"key-up", readKeyEvent},         {"key-repeat", readKeyEvent},
      {"text", readTextEvent},            {"pointer-down", readPointerEvent}, {"pointer-move", readPointerEvent},
      {"pointer-up", readPointerEvent},   {"click", readClickEvent},        {"type", readTypeEvent},
      {"dt", readDtEvent},                {"screen", readScreenEvent},      {"app-pause", readAppEvent},
      {"app-resume", readAppEvent},       {"ad", readServiceEvent},         {"review", readServiceEvent}};
  ScenarioEvent e;
  // Kept for the messages logged while the run plays, when the scenario text is no longer at hand.
  e.line = l.number;
  if (l.w.size() < 3 || !toInt(l.w[1], e.frame) || e.frame < 0) return "at needs a frame number and an event";
  e.kind = l.w[2];
  for (const auto& [kind, read] : kEvents)
    if (e.kind == kind) {
      std::string why = read(l, e);
      // Events are kept in file order; the runner sorts them by frame, stably, so lines may name
      // frames in any order.
      if (why.empty()) sc.events.push_back(e);
      return why;
    }
  return "unknown event '" + e.kind + "'";
}

std::string readTextSetting(const Line& l, Scenario& sc) {
  std::string v = restAfter(l.text, 1);
  if (l.w.size() < 2 || v.empty()) return l.w[0] + " needs a value";
  // readerOf returns this reader only when textSetting found a member, so the pointer is not null
  // here.
  sc.*textSetting(l.w[0]) = v;
  return "";
}

// A directive of the game's own (registered with registerScenarioDirective), checked now and
// applied when the run starts.
std::string readExtension(const Line& l, Scenario& sc) {
  const ScenarioDirective* ext = findScenarioDirective(l.w[0]);
  std::vector<std::string> args(l.w.begin() + 1, l.w.end());
  // The check is optional; without one any arguments are stored.
  if (ext->check) {
    std::string why = ext->check(args);
    if (!why.empty()) return why;
  }
  sc.extensions.push_back({l.w[0], args, l.number});
  return "";
}

Reader readerOf(const std::string& directive) {
  // The built-in names are searched first, then the text settings, so a registered directive with
  // one of those names would not be reached.
  static constexpr std::pair<const char*, Reader> kDirectives[] = {
      {"seed", readSeed}, {"dt", readDt},   {"screen", readScreen},        {"pref", readPref},
      {"random", readRandom}, {"at", readAt}, {"run", readRun},             {"ad", readServiceAnswer},
      {"review", readServiceAnswer},          {"wait-http", readWaitHttp}};
  for (const auto& [name, read] : kDirectives)
    if (directive == name) return read;
  if (textSetting(directive)) return readTextSetting;
  if (findScenarioDirective(directive)) return readExtension;
  return nullptr;
}

}  // namespace

bool parseScenario(const std::string& text, Scenario& sc, std::string& error) {
  std::istringstream in(text);
  Line l;
  bool sawRun = false;
  while (std::getline(in, l.raw)) {
    ++l.number;
    // Lets files with CRLF line ends parse like those with plain newlines.
    if (!l.raw.empty() && l.raw.back() == '\r') l.raw.pop_back();
    l.text = l.raw;
    l.w = scenarioWords(l.text);
    // Skipped lines have already been counted, so the numbers in messages match the file.
    if (l.w.empty() || l.w[0].rfind("#", 0) == 0) continue;
    // A copy, because l.w may be split again below.
    const std::string d = l.w[0];
    // A '#' starts a comment unless it stands inside a text argument of pref/type.
    const bool keepsHash = d == "type" || (d == "pref" && l.w.size() > 1 && l.w[1] == "str");
    if (const auto hash = l.text.find('#'); !keepsHash && hash != std::string::npos) {
      // The words must be split again for the count checks: "run 60 # one second" has five words
      // before the cut and the two that readRun wants after it.
      l.text.resize(hash);
      l.w = scenarioWords(l.text);
    }
    const Reader read = readerOf(d);
    const std::string why = read ? read(l, sc) : "unknown directive '" + d + "'";
    if (!why.empty()) {
      error = "line " + std::to_string(l.number) + ": " + why + " (" + l.raw + ")";
      return false;
    }
    sawRun = sawRun || d == "run";
  }
  if (!sawRun) {
    error = "no 'run FRAMES' line";
    return false;
  }
  return true;
}

}  // namespace eng
