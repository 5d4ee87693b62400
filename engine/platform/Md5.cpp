#include "engine/platform/Md5.h"

#include "engine/platform/CryptoLibrary.h"

namespace eng {

std::string md5Hex(std::string_view utf8) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // One-shot EVP digest: MD5 is in OpenSSL 3's default provider, no legacy provider needed.
  const CryptoCalls* c = cryptoCalls();
  if (!c || c->digest(utf8.data(), utf8.size(), digest, &len, c->md5(), nullptr) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0x0f]);
  }
  return out;
}

}  // namespace eng
