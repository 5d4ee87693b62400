#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Json.h"
#include "online/models/Skor.h"

namespace velnor {

// The login answer; the two answers that are bare lists are read through it too, once
// wrapped as {"enIyiler": ...}.
struct GirisCevap {
  std::string isim;               // the name the server holds for this device
  std::vector<Skor> enIyiler;     // in the server's order

  // The answer must be an object and `enIyiler`, when present, a list of objects: anything
  // else cannot be read as this record and gives none (with the reason in `hata`).
  static std::optional<GirisCevap> fromJson(const nlohmann::json& j, std::string* hata = nullptr) {
    if (!j.is_object()) {
      if (hata) *hata = "cevap bir nesne değil";
      return std::nullopt;
    }
    GirisCevap c;
    c.isim = eng::field<std::string>(j, "isim", "");
    const auto it = j.find("enIyiler");
    if (it != j.end() && !it->is_null()) {
      if (!it->is_array()) {
        if (hata) *hata = "enIyiler bir liste değil";
        return std::nullopt;
      }
      for (const auto& satir : *it) {
        auto s = Skor::fromJson(satir, hata);
        if (!s) return std::nullopt;
        c.enIyiler.push_back(std::move(*s));
      }
    }
    return c;
  }
};

}  // namespace velnor
