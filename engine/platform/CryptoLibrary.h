#pragma once
// OpenSSL's call the platform makes (random bytes), from libcrypto opened on first use (see
// LateLibrary): nothing before the first frame needs it.

#include <openssl/rand.h>

#include <future>

namespace eng {

struct CryptoCalls {
  decltype(&RAND_bytes) randomBytes;
};

// Opened at the first call; nullptr when the library or one of its calls is missing.
const CryptoCalls* cryptoCalls();
// Opens it on a thread of its own (the window does once its first frame is out), ready when
// the future is. To be waited for before the program ends: a thread still opening a library
// while the exit handlers of those it opened run could find them half gone.
std::future<void> openCryptoAhead();

}  // namespace eng
