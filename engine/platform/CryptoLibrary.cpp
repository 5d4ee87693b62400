/*
 * Binds libcrypto's random byte call at run time, on first use or ahead of it on another thread.
 */
#include "engine/platform/CryptoLibrary.h"

#include <future>

#include "engine/platform/LateLibrary.h"

namespace eng {

const CryptoCalls* cryptoCalls() {
  return bindOnce<CryptoCalls>([](CryptoCalls& c) {
    // Static, so the library object outlives this call.
    static LateLibrary lib(VELNOR_CRYPTO_LIBRARY);
    return lib.bind(c.randomBytes, "RAND_bytes");
  });
}

std::future<void> openCryptoAhead() {
  return std::async(std::launch::async, [] { cryptoCalls(); });
}

}  // namespace eng
