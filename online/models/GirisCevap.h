#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "online/models/Skor.h"

namespace velnor {

// The login answer; the two answers that are bare lists are read through it too, once
// wrapped as {"enIyiler": ...}.
struct GirisCevap {
  std::string isim;               // the name the server holds for this device
  std::vector<Skor> enIyiler;     // in the server's order

  // The answer must be an object and `enIyiler`, when present, a list of objects: anything
  // else cannot be read as this record and gives none (with the reason in `hata`).
  static std::optional<GirisCevap> fromJson(const nlohmann::json& j, std::string* hata = nullptr);
};

}  // namespace velnor
