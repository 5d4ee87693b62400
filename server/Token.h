#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velnor::server {

// MD5 of the bytes as 32 lowercase hex digits.
std::string md5Hex(std::string_view bytes);

// What the game signs for a name change: device identifier then the name.
std::string nameChangeToken(std::string_view device, std::string_view name);

// What the game signs for a new score: device identifier then the decimal
// 32-bit sum puan + sure + seviye (wrapping, as the game's int arithmetic does).
std::string newScoreToken(std::string_view device, std::int32_t puan, std::int32_t sure, std::int32_t seviye);

} // namespace velnor::server
