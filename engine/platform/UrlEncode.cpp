#include "engine/platform/UrlEncode.h"

#include <climits>

#include "engine/platform/CurlLibrary.h"

namespace eng {

std::string urlEncode(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (utf8.size() > static_cast<size_t>(INT_MAX)) return {};
  const CurlCalls* c = curlCalls();
  if (!c) return {};
  // The handle argument is ignored by libcurl since 7.82.
  char* escaped = c->easy_escape(nullptr, utf8.data(), static_cast<int>(utf8.size()));
  if (!escaped) return {};
  std::string out(escaped);
  c->free(escaped);
  return out;
}

}  // namespace eng
