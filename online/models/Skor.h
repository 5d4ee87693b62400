#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velnor {

// One row of the online score board, as the server sends it.
struct Skor {
  int32_t sira = 0;  // rank on the server's board, 1 for the best
  int32_t puan = 0;
  std::string isim;
  std::string ulke;  // country code, looked up in the flag table
  // The requesting device's own row. The server adds the key "sen": true to that row only;
  // a server that doesn't leaves every row unmarked.
  bool sen = false;

  // A row must be a JSON object; a field that is missing or of another type keeps its
  // default, as the board shows whatever the server sent.
  static std::optional<Skor> fromJson(const nlohmann::json& j, std::string* hata = nullptr);
};

}  // namespace velnor
