#pragma once

#include "Skor.h"

#include <string>
#include <vector>

namespace velnor::server {

// JSON texts of the answers, keys in record order. Text that is not valid
// UTF-8 is written with U+FFFD rather than failing the answer.
std::string toJson(const std::vector<Skor>& rows);
std::string toJson(const GirisCevap& answer);

} // namespace velnor::server
