#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velnor::server {

// Decoded query keys and values.
using QueryParams = std::multimap<std::string, std::string>;

// One of the game's requests, checked; or the refusal to send instead.
struct ParsedRequest {
    enum class Kind { BestScores, Login, Rename, NewScore, Refused };
    Kind kind = Kind::Refused;
    int status = 400;  // Refused only
    std::string why;   // Refused only: names a key, never echoes a value
    std::string device;
    std::string name;  // Rename
    std::int32_t puan = 0, sure = 0, seviye = 0;
};

inline constexpr std::size_t kMaxTargetBytes = 2048; // path and query as sent
inline constexpr std::size_t kMaxDeviceBytes = 128;
inline constexpr std::size_t kMaxNameChars = 32; // code points

// Splits a request target into its percent-decoded path and query ("+" is a
// space in the query). Keys without "=" get an empty value. False when a "%"
// is not followed by two hex digits (answer badEscape()).
bool splitTarget(std::string_view target, std::string& path, QueryParams& params);
ParsedRequest badEscape();

// Checks a request's keys and values, and its token. Pure: no I/O and no
// state, so that it can be fuzzed. targetBytes: the raw target's length.
ParsedRequest parseRequest(const std::string& path, const QueryParams& params, std::size_t targetBytes);
// Both of the above.
ParsedRequest parseTarget(std::string_view target);

// True if the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);
// True if valid UTF-8 holds a C0 or C1 control character or DEL
// (U+0000-U+001F, U+007F-U+009F).
bool hasControlCharacter(std::string_view utf8);

} // namespace velnor::server
