#pragma once

#include <string>
#include <string_view>

namespace eng {

// Percent-encodes every byte but the unreserved A-Z a-z 0-9 - . _ ~ (so a space is %20 and a
// '+' is %2B), which makes a UTF-8 value safe as a URL query component.
std::string urlEncode(std::string_view utf8);

}  // namespace eng
