#include "engine/platform/UrlEncode.h"

#include <climits>

#include <curl/curl.h>

namespace eng {

std::string urlEncode(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (utf8.size() > static_cast<size_t>(INT_MAX)) return {};
  // The handle argument is ignored by libcurl since 7.82.
  char* escaped = curl_easy_escape(nullptr, utf8.data(), static_cast<int>(utf8.size()));
  if (!escaped) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

}  // namespace eng
