#include "engine/platform/CryptoLibrary.h"

#include <future>

#include "engine/platform/LateLibrary.h"

namespace eng {
namespace {

struct Loaded {
  CryptoCalls calls{};
  bool ok = false;
};

const Loaded& loaded() {
  static const Loaded l = [] {
    static LateLibrary lib(VELNOR_CRYPTO_LIBRARY);
    Loaded out;
    CryptoCalls& c = out.calls;
    out.ok = lib.bind(c.digest, "EVP_Digest") && lib.bind(c.md5, "EVP_md5") && lib.bind(c.randomBytes, "RAND_bytes");
    return out;
  }();
  return l;
}

}  // namespace

const CryptoCalls* cryptoCalls() {
  const Loaded& l = loaded();
  return l.ok ? &l.calls : nullptr;
}

std::future<void> openCryptoAhead() {
  return std::async(std::launch::async, [] { loaded(); });
}

}  // namespace eng
