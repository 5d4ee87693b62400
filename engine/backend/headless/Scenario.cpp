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
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool toFloat(const std::string& s, float& v) {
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

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Moves `i` past the next word, into `word` when given; "double quoted" words may hold
// spaces. False when only blanks are left.
bool nextWord(const std::string& line, size_t& i, std::string* word) {
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size()) return false;
  const bool quoted = line[i] == '"';
  if (quoted) ++i;
  const size_t start = i;
  while (i < line.size() && (quoted ? line[i] != '"' : !blank(line[i]))) ++i;
  if (word) *word = line.substr(start, i - start);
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

bool parseScenario(const std::string& text, Scenario& sc, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool sawRun = false;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what + " (" + raw + ")";
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    // A '#' starts a comment unless it stands inside a text argument of pref/type.
    auto w = scenarioWords(line);
    if (w.empty() || w[0].rfind("#", 0) == 0) continue;
    const std::string d = w[0];
    bool keepsHash = d == "type" || (d == "pref" && w.size() > 1 && w[1] == "str");
    if (!keepsHash) {
      auto hash = line.find('#');
      if (hash != std::string::npos) {
        line = line.substr(0, hash);
        w = scenarioWords(line);
      }
    }
    auto need = [&](size_t n) { return w.size() == n; };
    if (d == "seed") {
      // A seed is any 32-bit value; a second number skips that many raw draws (a game
      // recorded after the generator had been in use).
      unsigned long long v = 0, drawn = 0;
      auto toU = [](const std::string& t, unsigned long long& out) {
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
      };
      if ((!need(2) && !need(3)) || !toU(w[1], v) || v > 0xffffffffull ||
          (w.size() == 3 && (!toU(w[2], drawn) || drawn > Random::kMaxDrawn)))
        return fail("seed needs a non-negative integer (and optionally the raw draws already taken, at most " +
                    std::to_string(Random::kMaxDrawn) + ")");
      sc.seed = static_cast<uint32_t>(v);
      sc.seedDrawn = drawn;
    } else if (d == "dt") {
      float v;
      if (!need(2) || !toFloat(w[1], v) || !(v > 0.0f)) return fail("dt needs a positive number of seconds");
      sc.dt = v;
    } else if (d == "screen") {
      int a, b;
      if (!need(3) || !toInt(w[1], a) || !toInt(w[2], b) || a <= 0 || b <= 0) return fail("screen needs width and height in pixels");
      sc.screenWidth = a;
      sc.screenHeight = b;
    } else if (std::string Scenario::*field = textSetting(d)) {
      std::string v = restAfter(line, 1);
      if (w.size() < 2 || v.empty()) return fail(d + " needs a value");
      sc.*field = v;
    } else if (d == "pref") {
      if (w.size() < 3) return fail("pref needs a type (int or str), a key and a value");
      ScenarioPref p;
      p.key = w[2];
      if (w[1] == "int") {
        if (!need(4) || !toInt(w[3], p.intValue)) return fail("pref int needs an integer value");
        p.isInt = true;
      } else if (w[1] == "str") {
        p.text = restAfter(raw, 3);
      } else {
        return fail("pref type must be int or str");
      }
      sc.prefs.push_back(p);
    } else if (d == "random") {
      int n;
      if (w.size() < 3 || !toInt(w[1], n) || n <= 0) return fail("random needs a range size N and at least one value");
      std::vector<int> vals;
      for (size_t i = 2; i < w.size(); ++i) {
        int v;
        if (!toInt(w[i], v) || v < 0 || v >= n) return fail("random values must be integers in 0 .. N-1");
        vals.push_back(v);
      }
      sc.randoms.push_back({n, vals});
    } else if (d == "at") {
      ScenarioEvent e;
      e.line = lineNo;
      if (w.size() < 3 || !toInt(w[1], e.frame) || e.frame < 0) return fail("at needs a frame number and an event");
      e.kind = w[2];
      if (e.kind == "key-down" || e.kind == "key-up" || e.kind == "key-repeat") {
        if (w.size() != 4 || !keyByName(w[3], e.key))
          return fail("key events need one of Up, Down, Left, Right, Space, Escape, Return, Backspace");
      } else if (e.kind == "text") {
        e.text = restAfter(raw, 3);
        if (e.text.empty()) return fail("text needs the text typed");
      } else if (e.kind == "pointer-down" || e.kind == "pointer-move" || e.kind == "pointer-up") {
        if (w.size() != 5 || !toFloat(w[3], e.x) || !toFloat(w[4], e.y)) return fail("pointer events need X and Y in pixels");
      } else if (e.kind == "click") {
        e.name = restAfter(line, 3);
        if (e.name.empty()) return fail("click needs an object name");
      } else if (e.kind == "type") {
        if (w.size() < 4) return fail("type needs an object name and a text");
        e.name = w[3];
        e.text = restAfter(raw, 4);
      } else if (e.kind == "dt") {
        if (w.size() != 4 || !toFloat(w[3], e.x) || !(e.x > 0.0f)) return fail("dt needs a positive number of seconds");
      } else if (e.kind == "screen") {
        int a, b;
        if (w.size() != 5 || !toInt(w[3], a) || !toInt(w[4], b) || a <= 0 || b <= 0)
          return fail("screen needs width and height in pixels");
        e.x = static_cast<float>(a);
        e.y = static_cast<float>(b);
      } else if (e.kind == "app-pause" || e.kind == "app-resume") {
        if (w.size() != 3) return fail(e.kind + " takes no arguments");
      } else if (e.kind == "ad" || e.kind == "review") {
        e.args.assign(w.begin() + 3, w.end());
        std::string why = checkServiceAnswer(e.kind, e.args);
        if (!why.empty()) return fail(why);
      } else {
        return fail("unknown event '" + e.kind + "'");
      }
      sc.events.push_back(e);
    } else if (d == "run") {
      int n;
      if (!need(2) || !toInt(w[1], n) || n < 0) return fail("run needs a number of frames");
      sc.frames = n;
      sawRun = true;
    } else if (d == "ad" || d == "review") {
      std::vector<std::string> args(w.begin() + 1, w.end());
      std::string why = checkServiceAnswer(d, args);
      if (!why.empty()) return fail(why);
      sc.serviceAnswers.push_back({d, args});
    } else if (d == "wait-http") {
      if (!need(1)) return fail("wait-http takes no arguments");
      sc.waitHttp = true;
    } else if (const ScenarioDirective* ext = findScenarioDirective(d)) {
      std::vector<std::string> args(w.begin() + 1, w.end());
      if (ext->check) {
        std::string why = ext->check(args);
        if (!why.empty()) return fail(why);
      }
      sc.extensions.push_back({d, args, lineNo});
    } else {
      return fail("unknown directive '" + d + "'");
    }
  }
  if (!sawRun) {
    lineNo = 0;
    raw.clear();
    error = "no 'run FRAMES' line";
    return false;
  }
  return true;
}

}  // namespace eng
