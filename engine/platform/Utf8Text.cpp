/*
 * Cleans and measures text, and cuts it without splitting a visible character. One walker decodes
 * code points; a second, built on it, reports grapheme boundaries with the number of code points
 * before each. The cutting functions pick one of those boundaries, so their limits count code
 * points while their cuts fall between clusters.
 */
#include "engine/platform/Utf8Text.h"

#include <utf8proc.h>

namespace eng::utf8 {
namespace {

bool isControl(utf8proc_int32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Calls f(byteOffset, codePoint) for each code point of valid UTF-8 text.
template <class F>
void eachCodePoint(std::string_view s, F&& f) {
  auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  const auto n = static_cast<utf8proc_ssize_t>(s.size());
  for (utf8proc_ssize_t i = 0; i < n;) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t len = utf8proc_iterate(p + i, n - i, &c);
    // A length of at least 1 keeps the loop moving when decoding fails.
    if (len <= 0) {  // not expected in cleaned text; step over the byte
      len = 1;
      c = -1;
    }
    f(static_cast<std::size_t>(i), c);
    i += len;
  }
}

// Calls f(byteOffset, codePointsBefore) at every grapheme cluster boundary after the
// first character, and once at the end of the text.
template <class F>
void eachBoundary(std::string_view s, F&& f) {
  // The state carries context from pair to pair, which utf8proc needs for sequences such as flags,
  // where two neighbouring code points alone don't settle the break.
  utf8proc_int32_t state = 0, prev = -1;
  std::size_t count = 0;
  eachCodePoint(s, [&](std::size_t at, utf8proc_int32_t c) {
    if (prev >= 0 && (c < 0 || utf8proc_grapheme_break_stateful(prev, c, &state))) f(at, count);
    prev = c;
    ++count;
  });
  // The end is reported even for empty text, as (0, 0). For "e", a combining accent and "a", the
  // calls are (3, 2) and (4, 3).
  f(s.size(), count);
}

}  // namespace

std::string clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  const auto n = static_cast<utf8proc_ssize_t>(s.size());
  for (utf8proc_ssize_t i = 0; i < n;) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t len = utf8proc_iterate(p + i, n - i, &c);
    if (len <= 0) {
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // found.
      ++i;  // a byte that starts no valid sequence
      continue;
    }
    if (!isControl(c)) out.append(s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(len)));
    i += len;
  }
  return out;
}

std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  eachCodePoint(s, [&](std::size_t, utf8proc_int32_t) { ++n; });
  return n;
}

// For "e", a combining accent and "a", limit 2 keeps the first 3 bytes; limit 1 keeps nothing,
// since the first cluster alone has two code points.
std::string_view prefix(std::string_view s, std::size_t limit) {
  std::size_t end = 0;
  bool over = false;
  eachBoundary(s, [&](std::size_t at, std::size_t before) {
    if (over) return;
    if (before <= limit)
      end = at;
    else
      over = true;
  });
  return s.substr(0, end);
}

std::string_view suffix(std::string_view s, std::size_t limit) {
  const std::size_t total = codePoints(s);
  if (total <= limit) return s;
  std::size_t start = s.size();
  bool found = false;
  eachBoundary(s, [&](std::size_t at, std::size_t before) {
    // The first boundary that leaves few enough code points gives the longest suffix. With 3 in
    // total and limit 2, a boundary after 2 leaves 1 and is taken.
    if (!found && total - before <= limit) {
      start = at;
      found = true;
    }
  });
  return s.substr(start);
}

std::size_t lastCharacterStart(std::string_view s) {
  std::size_t last = 0;
  eachBoundary(s, [&](std::size_t at, std::size_t) {
    // The closing call at the end of the text starts no character, so it is passed over.
    if (at < s.size()) last = at;
  });
  return last;
}

}  // namespace eng::utf8
