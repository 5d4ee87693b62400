/*
 * Reads one score row, failing only when it is not an object: {"puan": 50} gives score 50, rank 0,
 * empty texts and no mark as the player's own.
 */
#include "online/models/Skor.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Json.h"

namespace velnor {

std::optional<Skor> Skor::fromJson(const nlohmann::json& j, std::string* hata) {
  if (!j.is_object()) {
    if (hata) *hata = "a score row is not an object";
    return std::nullopt;
  }
  Skor s;
  s.sira = eng::field<int32_t>(j, "sira", 0);
  s.puan = eng::field<int32_t>(j, "puan", 0);
  s.isim = eng::field<std::string>(j, "isim", "");
  s.ulke = eng::field<std::string>(j, "ulke", "");
  s.sen = eng::field<bool>(j, "sen", false);
  return s;
}

}  // namespace velnor
