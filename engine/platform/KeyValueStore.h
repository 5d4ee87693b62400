#pragma once
// The persistent store of ints and texts behind the game's preferences: one JSON file,
// rewritten atomically on every change so that a crash never loses or tears it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/platform/KeyValueStorage.h"

namespace eng {

class KeyValueStore : public KeyValueStorage {
public:
  using LogFn = std::function<void(const std::string&)>;

  // File format written on every change:
  //   {"version": 1, "ints": {"KEY": 12, ...}, "texts": {"KEY": "text", ...}}
  // A key lives in exactly one of the two tables.
  static constexpr int kFormatVersion = 1;
  // A few hundred bytes in use: a file over this is not read (it is kept aside as damaged),
  // and a change that would grow the file past it is kept in memory only.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;

  // Opens (or creates) the store file `<dir>/prefs.json`, creating `dir` if needed; the
  // caller holds the folder's lock (temporary files of killed writers are removed). A file
  // that was read and does not parse, one over kMaxFileBytes and anything but a regular
  // file (a FIFO, a device) give an empty store: it is renamed aside to
  // prefs.json.damaged-<timestamp> and a line is logged through `logLine`. A file that
  // cannot be read (permission, I/O error) or that a newer game wrote (a later format
  // version) stays where it is: the store runs on defaults in memory for this run and never
  // writes over it (one line logged). Returns false only when
  // the directory cannot be used (values are then kept in memory for this run and every
  // failed write is logged). Never throws.
  bool open(const std::string& dir, LogFn logLine = {});

  int getInt(const std::string& key, int def = 0) const override;
  // A key stored as an int reads here as `def` (and a text key reads as `def` from getInt).
  std::string getString(const std::string& key, const std::string& def = "") const override;
  void setInt(const std::string& key, int v) override;  // writes the whole file atomically now
  void setString(const std::string& key, const std::string& v) override;
  bool hasKey(const std::string& key) const override;
  void deleteKey(const std::string& key) override;
  // {"KEY": value, ...} for every stored key (ints as numbers, texts as strings).
  nlohmann::json dump() const override;
  // False after a change to a store never opened, to one whose file can't be read, or one
  // whose write failed.
  bool lastChangeStored() const override { return lastStored_; }
  const std::string& path() const;

  // Reads the text of a store file into the two tables; false, with the reason, when the
  // text is damaged (the tables may then hold part of it) or of another format version
  // (`newer` set when a later game wrote it).
  static bool parse(const std::string& text, std::map<std::string, int>& ints,
                    std::map<std::string, std::string>& texts, std::string* reason,
                    bool* newer = nullptr);

private:
  bool load(std::string* reason, bool* missing, bool* unreadable);
  void moveAside(const std::string& reason);
  void save();
  void log(const std::string& line) const;

  std::string path_;
  bool opened_ = false;
  bool writable_ = true;
  bool lastStored_ = false;
  LogFn log_;
  std::map<std::string, int> ints_;
  std::map<std::string, std::string> texts_;
};

}  // namespace eng
