#pragma once

#include <string>
#include <string_view>

namespace eng {

// MD5 of the bytes of `utf8` as 32 lowercase hex digits ("" only if the digest itself fails).
std::string md5Hex(std::string_view utf8);

}  // namespace eng
