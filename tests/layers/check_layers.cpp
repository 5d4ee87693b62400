// Holds every #include of the engine, the game, the scenes and the server to the table of
// layers.txt, and names the file, the line and the rule of each include that breaks it.
//
//   velnor_check_layers ROOT RULES GAME_FOLDER...
//
// Exit code 0 when every include keeps to the table, 1 when some don't, 2 on a bad call.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One folder's entry in the table. The folder itself is not among mayInclude unless the line names
// it; checkFile allows a folder its own files separately.
struct Rule {
  std::string folder;
  std::vector<std::string> mayInclude;  // @game expanded
  int line = 0;
  std::string text;
};

struct Table {
  std::vector<Rule> rules;                        // one per folder, @game expanded
  // An empty list of folders means that any folder may include the name.
  std::map<std::string, std::vector<std::string>> generated;  // name -> folders allowed
  std::vector<std::string> platformFolders;
  std::vector<std::string> platformHeaders;
  // Number of the platform-folders line, kept only so that a report can point at it; 0 when the
  // table has no such line.
  int platformLine = 0;
  std::vector<std::string> game;  // the build's game folders, placed by a line or not
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Copies the names in order and puts the whole game list wherever "@game" stands. With no game
// folders "@game" simply vanishes, so a line that starts with it then yields no rule.
std::vector<std::string> expand(const std::vector<std::string>& names, const std::vector<std::string>& game) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (n == "@game")
      out.insert(out.end(), game.begin(), game.end());
    else
      out.push_back(n);
  return out;
}

// Sorts each line by its first word: the reserved words fill their own members, and anything else
// is taken as a folder followed by the folders it may include. False only when the file can't be
// opened.
bool readTable(const fs::path& file, const std::vector<std::string>& game, Table& t) {
  std::ifstream in(file);
  if (!in) return false;
  t.game = game;
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    // Drops a trailing comment. Without a '#', find gives npos and substr keeps the whole line.
    auto w = words(raw.substr(0, raw.find('#')));
    if (w.empty()) continue;
    if (w[0] == "generated" && w.size() >= 2) {
      // A line with a name and no folders stores an empty list, which opens that name to every
      // folder. A second line for the same name replaces the first.
      t.generated[w[1]] = expand({w.begin() + 2, w.end()}, game);
    } else if (w[0] == "platform-folders") {
      t.platformFolders.assign(w.begin() + 1, w.end());
      t.platformLine = n;
    } else if (w[0] == "platform-header" && w.size() == 2) {
      t.platformHeaders.push_back(w[1]);
    } else {
      std::vector<std::string> allowed = expand({w.begin() + 1, w.end()}, game);
      // With game folders a and b, the line "@game core" becomes two rules, a and b, each allowing
      // core and both carrying the same line number.
      for (const auto& folder : expand({w[0]}, game)) t.rules.push_back({folder, allowed, n, raw});
    }
  }
  return true;
}

// Matches whole path parts: "core" holds "core/a.h" but neither "core2/a.h" nor "core" itself. The
// size test comes first, so that the index of the slash is inside the string.
bool under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The rule of the longest folder holding `path`; null when no rule names one.
const Rule* ruleOf(const Table& t, const std::string& path) {
  // Points into t.rules, so the result holds only while the table is left unchanged. Of two rules
  // for the same folder the earlier one wins, since only a longer name replaces the best so far.
  const Rule* best = nullptr;
  for (const auto& r : t.rules)
    if (under(path, r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
  return best;
}

// The folder an included file belongs to: its rule's folder, else its top-level folder.
std::string folderOf(const Table& t, const std::string& path) {
  // Without a rule, "third/x/y.h" belongs to "third", and a file lying directly in the root
  // belongs to ".".
  if (const Rule* r = ruleOf(t, path)) return r->folder;
  auto slash = path.find('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x + "/";
  return s;
}

bool contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// Walks the tree and counts what it reports. The table is held by reference and must outlive the
// checker.
struct Checker {
  fs::path root;
  const Table& table;
  int violations = 0;

  void report(const std::string& file, int line, const std::string& what) {
    std::cout << file << ":" << line << ": " << what << "\n";
    ++violations;
  }

  void checkFile(const std::string& rel, const Rule& rule) {
    // Group 1 is the opening mark, which tells the quoted form from the angled one, and group 2 is
    // the name. Only blanks may precede the '#', so an include behind "//" is not matched. Static,
    // so that the pattern is built once and not for each file.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(root / rel);
    std::string raw;
    const std::string rulePlace = "layers.txt line " + std::to_string(rule.line);
    for (int n = 1; std::getline(in, raw); ++n) {
      std::smatch m;
      if (!std::regex_search(raw, m, kInclude)) continue;
      const bool quoted = m[1] == "\"";
      const std::string name = m[2];
      std::string target;
      if (quoted) {
        // A quoted name is tried beside the including file first, as compilers do. Normalising
        // matters because folders are matched as text: "../core/a.h" in "game/x/b.cpp" must become
        // "game/core/a.h" before a rule can be found for it.
        fs::path beside = (fs::path(rel).parent_path() / name).lexically_normal();
        if (fs::exists(root / beside)) target = beside.generic_string();
      }
      // Both forms are then tried from the root, so writing a repository file in angle brackets
      // doesn't escape the table.
      if (target.empty() && fs::exists(root / name)) target = fs::path(name).lexically_normal().generic_string();
      if (target.empty()) {
        // An angled name that is no file of the repository is a library or system header, held
        // only to the platform lines.
        if (!quoted) {
          checkPlatformHeader(rel, n, name, rule);
          continue;
        }
        // Looked up by file name alone, so "gen/info.h" is found under "info.h".
        auto g = table.generated.find(fs::path(name).filename().string());
        if (g != table.generated.end() && (g->second.empty() || contains(g->second, rule.folder))) continue;
        report(rel, n, "#include \"" + name + "\" is neither a file of the repository nor a generated file "
                       "that " + rule.folder + "/ may include (layers.txt: \"generated\" lines)");
        continue;
      }
      const std::string folder = folderOf(table, target);
      // Compares exact folder names, not nesting: if "engine" and "engine/gl" each have a rule, a
      // file of "engine" may include from "engine/gl" only when its rule lists that folder.
      if (folder == rule.folder || contains(rule.mayInclude, folder)) continue;
      // For the message only: the file's own folder first, then the others without repeats.
      std::vector<std::string> allowed{rule.folder};
      for (const auto& a : rule.mayInclude)
        if (!contains(allowed, a)) allowed.push_back(a);
      report(rel, n, "#include " + std::string(quoted ? "\"" : "<") + name + (quoted ? "\"" : ">") + " reaches " +
                         folder + "/, but " + rule.folder + "/ may include only " + join(allowed) + " (" +
                         rulePlace + ")");
    }
  }

  void checkPlatformHeader(const std::string& rel, int line, const std::string& name, const Rule& rule) {
    // Entries are prefixes, so an entry "GL/" covers <GL/gl.h>. The first prefix that matches
    // settles the matter, and a name that matches none is let through.
    for (const auto& prefix : table.platformHeaders)
      if (name.compare(0, prefix.size(), prefix) == 0) {
        if (contains(table.platformFolders, rule.folder)) return;
        report(rel, line, "#include <" + name + "> is a platform header: only " + join(table.platformFolders) +
                              " include those (layers.txt line " + std::to_string(table.platformLine) + ")");
        return;
      }
  }

  void run() {
    std::set<std::string> tops;
    // Rules for "engine" and "engine/gl" both give "engine", which the set keeps once.
    for (const auto& r : table.rules) tops.insert(r.folder.substr(0, r.folder.find('/')));
    // A game folder that no line places is looked at too, so that it is named.
    tops.insert(table.game.begin(), table.game.end());
    std::vector<std::string> files;
    for (const auto& top : tops) {
      // A folder that the table names but the tree lacks is passed over without a report.
      if (!fs::is_directory(root / top)) continue;
      for (const auto& e : fs::recursive_directory_iterator(root / top)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".inc") continue;
        files.push_back(fs::relative(e.path(), root).generic_string());
      }
    }
    // Directory iteration has no fixed order; sorting keeps the reports in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      if (const Rule* r = ruleOf(table, f))
        checkFile(f, *r);
      else
        // A new engine folder that no line places would otherwise pass unchecked.
        report(f, 1, "lies in no folder that layers.txt places, so nothing says what it may include "
                     "(give its folder a line)");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: velnor_check_layers ROOT RULES GAME_FOLDER...\n";
    return 2;
  }
  // With no game folders given, argc is 3 and both ends meet, which makes an empty list.
  std::vector<std::string> game(argv + 3, argv + argc);
  Table table;
  if (!readTable(argv[2], game, table)) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 2;
  }
  Checker c{argv[1], table};
  c.run();
  if (c.violations == 0) {
    std::cout << "every include keeps to the layers\n";
    return 0;
  }
  std::cout << c.violations << " fault(s) in the layers: move the code to the layer that may "
               "see what it needs, or hand it in from above\n";
  return 1;
}
