#pragma once
// libcurl's calls the HTTP client makes, from the library opened on first use (see
// LateLibrary): nothing before the first frame needs it.

#include <curl/curl.h>

#include <future>

namespace eng {

struct CurlCalls {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
};

// Opened and initialised (curl_global_init) at the first call; nullptr when the library or
// one of its calls is missing.
const CurlCalls* curlCalls();
// Opens it on a thread of its own (the window does once its first frame is out), ready when
// the future is. To be waited for before the program ends: a thread still opening a library
// while the exit handlers of those it opened run could find them half gone.
std::future<void> openCurlAhead();

}  // namespace eng
