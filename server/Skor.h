#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velnor::server {

// One row of a board as the game reads it; the field names are the JSON keys.
struct Skor {
    std::int32_t sira = 0; // rank, 1 for the best, unique per board
    std::int32_t puan = 0;
    std::string isim;
    std::string ulke; // country code, "" when not known
    // The requesting device's own row: sent as the extra key "sen": true on
    // that row only, which clients reading by field name may ignore.
    bool sen = false;

    bool operator==(const Skor&) const = default;
};

// The login answer.
struct GirisCevap {
    std::string isim;
    std::vector<Skor> enIyiler;
};

} // namespace velnor::server
