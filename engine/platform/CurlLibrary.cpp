/*
 * Binds libcurl's calls at run time into one table and initialises the library, on first use or
 * ahead of it on another thread.
 */
#include "engine/platform/CurlLibrary.h"

#include <future>

#include "engine/platform/LateLibrary.h"

namespace eng {

const CurlCalls* curlCalls() {
  return bindOnce<CurlCalls>([](CurlCalls& c) {
    static LateLibrary lib(VELNOR_CURL_LIBRARY);
    decltype(&curl_global_init) globalInit = nullptr;
    // The chain stops at the first call that can't be bound, so the global initialisation runs
    // only once the whole table is filled.
    return lib.bind(globalInit, "curl_global_init") && lib.bind(c.easy_init, "curl_easy_init") &&
           lib.bind(c.easy_setopt, "curl_easy_setopt") && lib.bind(c.easy_getinfo, "curl_easy_getinfo") &&
           lib.bind(c.easy_cleanup, "curl_easy_cleanup") && lib.bind(c.easy_strerror, "curl_easy_strerror") &&
           lib.bind(c.multi_init, "curl_multi_init") && lib.bind(c.multi_add_handle, "curl_multi_add_handle") &&
           lib.bind(c.multi_remove_handle, "curl_multi_remove_handle") &&
           lib.bind(c.multi_perform, "curl_multi_perform") && lib.bind(c.multi_info_read, "curl_multi_info_read") &&
           lib.bind(c.multi_cleanup, "curl_multi_cleanup") &&
           // Not thread-safe itself: every other call waits for this one (bindOnce).
           globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
}

std::future<void> openCurlAhead() {
  // The async policy starts a thread at once. Dropping the returned future blocks until the
  // opening is over.
  return std::async(std::launch::async, [] { curlCalls(); });
}

}  // namespace eng
