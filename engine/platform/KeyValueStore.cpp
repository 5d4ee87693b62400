/*
 * Keeps preferences in two maps in memory and writes both out as one JSON document whenever a
 * value is set or removed. open() decides what becomes of the file: a good one is loaded, a
 * damaged one is renamed aside, and one that can't be read or has a later format turns writing
 * off. The setters change memory first and then call save(), so a value holds for this run even
 * when the write fails. Getters never touch the disk.
 */
#include "engine/platform/KeyValueStore.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Json.h"

namespace eng {

bool KeyValueStore::open(const std::string& dir, LogFn logLine) {
  log_ = std::move(logLine);
  // Cleared before anything can fail, so a store opened again never shows values from the previous
  // folder.
  ints_.clear();
  texts_.clear();
  path_ = (dir.empty() ? std::string(".") : dir) + "/prefs.json";
  // Set even if the directory then proves unusable: save() keeps trying, and logs each failure.
  opened_ = true;
  writable_ = true;

  std::error_code ec;
  std::filesystem::create_directories(dir.empty() ? "." : dir, ec);
  if (ec || !std::filesystem::is_directory(dir.empty() ? "." : dir, ec)) {
    log("prefs: cannot use directory " + dir + (ec ? ": " + ec.message() : std::string()));
    return false;
  }

  // The game holds the folder's lock, so a temporary file here is a killed writer's.
  removeStaleTemporaries(path_);
  std::string reason;
  bool missing = false;
  bool unreadable = false;
  // A missing file is an ordinary first start: nothing is logged, and the first change creates it.
  if (!load(&reason, &missing, &unreadable)) {
    // parse() may have filled part of the tables before it failed.
    ints_.clear();
    texts_.clear();
    if (unreadable) {
      // What can't be read may still be whole: leave it be and write nothing over it.
      writable_ = false;
      log("prefs: cannot read " + path_ + " (" + reason +
          "); running on defaults in memory, nothing is written over it");
    } else if (!missing) {
      moveAside(reason);
    }
  }
  return true;
}

// When this returns false, neither flag set means damage, and open() then moves the file aside.
// Both flags must come in false, because not every path writes them.
bool KeyValueStore::load(std::string* reason, bool* missing, bool* unreadable) {
  ReadProblem problem;
  const auto text = readRegularFile(path_, kMaxFileBytes, reason, &problem);
  if (!text) {
    *missing = problem == ReadProblem::Missing;
    // A FIFO, a device or a file far too large is damaged, and kept aside; what can't be
    // read may still be whole, and stays.
    *unreadable = problem == ReadProblem::Unreadable;
    return false;
  }
  bool newer = false;
  if (parse(*text, ints_, texts_, reason, &newer)) return true;
  // A newer game's file is whole, only not ours to read: it stays as it is.
  *unreadable = newer;
  return false;
}

// Static, so ints_ and texts_ here are the caller's maps and not the members. Entries are added to
// what the maps already hold, so they should come in empty. reason must not be null; newer may be.
bool KeyValueStore::parse(const std::string& text, std::map<std::string, int>& ints_,
                          std::map<std::string, std::string>& texts_, std::string* reason,
                          bool* newer) {
  if (newer) *newer = false;
  const auto doc = parseJson(text);
  if (!doc) {
    *reason = text.empty() ? "empty file" : "not valid JSON";
    return false;
  }
  if (!doc->is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  const auto version = doc->find("version");
  if (version == doc->end() || !version->is_number_integer()) {
    *reason = "no format version";
    return false;
  }
  // With format version 1, a file saying 2 is newer and stays in place, while one saying 0 is
  // unknown and is treated as damaged.
  if (version->get<long long>() != kFormatVersion) {
    const bool later = version->get<long long>() > kFormatVersion;
    if (newer) *newer = later;
    *reason = (later ? "format version " : "unknown format version ") + version->dump() +
              (later ? ", newer than this game's" : "");
    return false;
  }
  // A table may be absent, which reads as empty, but one of the wrong type condemns the file
  // before any entry is taken.
  for (const char* table : {"ints", "texts"}) {
    const auto it = doc->find(table);
    if (it != doc->end() && !it->is_object()) {
      *reason = std::string("\"") + table + "\" is not an object";
      return false;
    }
  }
  if (const auto it = doc->find("ints"); it != doc->end()) {
    for (const auto& [key, value] : it->items()) {
      // The type test has to come first, since get() throws on a value such as a string.
      // 2147483648 is one past the largest int, and a single such entry rejects the whole file.
      const bool fits = value.is_number_integer() &&
                        value.get<long long>() >= std::numeric_limits<int>::min() &&
                        value.get<long long>() <= std::numeric_limits<int>::max();
      if (!fits) {
        *reason = "int \"" + key + "\" is not a 32-bit integer";
        return false;
      }
      ints_[key] = value.get<int>();
    }
  }
  if (const auto it = doc->find("texts"); it != doc->end()) {
    for (const auto& [key, value] : it->items()) {
      if (!value.is_string()) {
        *reason = "text \"" + key + "\" is not a string";
        return false;
      }
      // The setters keep a key in one table, so save() never writes such a file, and nothing here
      // could tell which value is right.
      if (ints_.count(key)) {
        *reason = "key \"" + key + "\" is both an int and a text";
        return false;
      }
      texts_[key] = value.get<std::string>();
    }
  }
  return true;
}

void KeyValueStore::moveAside(const std::string& reason) {
  // Keep the bad file for a human to look at instead of overwriting it on the first write.
  std::string error;
  // Without eng:: the name would find this member function instead of the file helper.
  if (const auto target = eng::moveAside(path_, "damaged", &error)) {
    log("prefs: " + path_ + " is damaged (" + reason + "); moved aside to " + *target +
        ", starting with empty preferences");
  } else {
    log("prefs: " + path_ + " is damaged (" + reason +
        ") and could not be moved aside; starting with empty preferences");
  }
}

int KeyValueStore::getInt(const std::string& key, int def) const {
  const auto it = ints_.find(key);
  return it == ints_.end() ? def : it->second;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& def) const {
  const auto it = texts_.find(key);
  return it == texts_.end() ? def : it->second;
}

void KeyValueStore::setInt(const std::string& key, int v) {
  // Dropping any text under the same key keeps it in one table; otherwise the saved file would be
  // refused by parse() at the next start.
  texts_.erase(key);
  ints_[key] = v;
  save();
}

void KeyValueStore::setString(const std::string& key, const std::string& v) {
  ints_.erase(key);
  texts_[key] = v;
  save();
}

bool KeyValueStore::hasKey(const std::string& key) const {
  return ints_.count(key) != 0 || texts_.count(key) != 0;
}

void KeyValueStore::deleteKey(const std::string& key) {
  // The + makes both erases run, where || would skip the second. Removing an unknown key writes
  // nothing and leaves lastStored_ as it was.
  if (ints_.erase(key) + texts_.erase(key) != 0) save();
}

nlohmann::json KeyValueStore::dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : ints_) out[k] = v;
  for (const auto& [k, v] : texts_) out[k] = v;
  return out;
}

const std::string& KeyValueStore::path() const { return path_; }

void KeyValueStore::save() {
  // Every early return below leaves this false; only a completed write sets it.
  lastStored_ = false;
  if (!opened_) return;  // a store never opened lives in memory only
  if (!writable_) return;  // the file on disk could not be read; it is kept as it is
  nlohmann::json doc = {{"version", kFormatVersion},
                        {"ints", nlohmann::json::object()},
                        {"texts", nlohmann::json::object()}};
  for (const auto& [k, v] : ints_) doc["ints"][k] = v;
  for (const auto& [k, v] : texts_) doc["texts"][k] = v;
  const std::string text = dumpJson(doc, 2) + "\n";
  // The same limit load() reads with: a larger file would be set aside as damaged at the next
  // start. The file already on disk keeps its earlier contents.
  if (text.size() > kMaxFileBytes) {
    log("prefs: the preferences would grow past " + std::to_string(kMaxFileBytes) +
        " bytes; change kept in memory only");
    return;
  }
  std::string error;
  if (writeFileAtomically(path_, text, &error))
    lastStored_ = true;
  else
    log("prefs: write failed, change kept in memory only: " + error);
}

void KeyValueStore::log(const std::string& line) const {
  if (log_) log_(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace eng
