/*
 * Builds the answer record from parsed JSON, all or nothing: one unreadable row rejects the whole
 * answer.
 */
#include "online/models/GirisCevap.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Json.h"

namespace velnor {

std::optional<GirisCevap> GirisCevap::fromJson(const nlohmann::json& j, std::string* hata) {
  if (!j.is_object()) {
    if (hata) *hata = "the answer is not an object";
    return std::nullopt;
  }
  GirisCevap c;
  c.isim = eng::field<std::string>(j, "isim", "");
  const auto it = j.find("enIyiler");
  // A missing or null list still succeeds with no rows, so the name is kept.
  if (it != j.end() && !it->is_null()) {
    if (!it->is_array()) {
      if (hata) *hata = "enIyiler is not a list";
      return std::nullopt;
    }
    for (const auto& satir : *it) {
      // The row reader writes its own reason to hata.
      auto s = Skor::fromJson(satir, hata);
      if (!s) return std::nullopt;
      c.enIyiler.push_back(std::move(*s));
    }
  }
  return c;
}

}  // namespace velnor
