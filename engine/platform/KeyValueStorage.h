#pragma once
// The store of ints and texts the game's preferences live in, as the game sees it. The
// desktop's is a JSON file in the data folder (KeyValueStore); a platform may bring its own.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class KeyValueStorage {
 public:
  virtual ~KeyValueStorage() = default;
  virtual int getInt(const std::string& key, int def = 0) const = 0;
  // A key stored as an int reads here as `def` (and a text key reads as `def` from getInt).
  virtual std::string getString(const std::string& key, const std::string& def = "") const = 0;
  // Every change is kept at once (a write that fails is logged, never lost silently).
  virtual void setInt(const std::string& key, int v) = 0;
  virtual void setString(const std::string& key, const std::string& v) = 0;
  virtual bool hasKey(const std::string& key) const = 0;
  virtual void deleteKey(const std::string& key) = 0;
  // Whether the last change reached lasting storage (false: it lives in memory only, for
  // this run). A caller that keeps something else beside a value asks before relying on it.
  virtual bool lastChangeStored() const { return true; }
  // {"KEY": value, ...} for every stored key (ints as numbers, texts as strings).
  virtual nlohmann::json dump() const = 0;
};

}  // namespace eng
