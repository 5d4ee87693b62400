#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf8 {

// Text that players type or that comes from outside, made safe to keep and show: what is
// not valid UTF-8 is dropped, and so are the control characters (C0, DEL and C1), which
// would otherwise travel into public names. Linear in the length.
std::string clean(std::string_view s);

// Code points in valid UTF-8 text.
std::size_t codePoints(std::string_view s);

// The longest start of `s` with at most `limit` code points that ends between two
// user-perceived characters (grapheme clusters), so that no emoji sequence, skin tone,
// variation selector or combining mark is cut in half. Linear in the length.
std::string_view prefix(std::string_view s, std::size_t limit);

// The longest end of `s` with at most `limit` code points that starts between two
// user-perceived characters.
std::string_view suffix(std::string_view s, std::size_t limit);

// Where the last user-perceived character of `s` begins (0 for empty text): what a
// Backspace removes.
std::size_t lastCharacterStart(std::string_view s);

}  // namespace eng::utf8
