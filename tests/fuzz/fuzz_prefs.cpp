// A preferences file is whatever the disk gives back: it loads, or is named damaged. What
// loads writes back as the same tables.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/Json.h"
#include "engine/platform/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
  std::string reason;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!eng::KeyValueStore::parse(text, ints, texts, &reason)) {
    if (reason.empty()) __builtin_trap();
    return 0;
  }
  // Round trip in the format the store writes.
  nlohmann::json doc = {{"version", eng::KeyValueStore::kFormatVersion},
                        {"ints", nlohmann::json::object()},
                        {"texts", nlohmann::json::object()}};
  for (const auto& [k, v] : ints) doc["ints"][k] = v;
  for (const auto& [k, v] : texts) doc["texts"][k] = v;
  std::map<std::string, int> ints2;
  std::map<std::string, std::string> texts2;
  if (!eng::KeyValueStore::parse(eng::dumpJson(doc, 2), ints2, texts2, &reason)) __builtin_trap();
  if (ints2 != ints || texts2 != texts) __builtin_trap();
  return 0;
}
