/*
 * Builds the hex MD5 tokens for name changes and scores: both token functions join their fields
 * into one text and pass it to md5Hex().
 */
#include "Token.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace velnor::server {

std::string md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // EVP_Digest returns 1 on success; it can fail where the OpenSSL setup does not offer MD5.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: byte 0x0f becomes "0f", so 16 bytes give 32 digits.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0f]);
    }
    return out;
}

std::string nameChangeToken(std::string_view device, std::string_view name)
{
    std::string text(device);
    text += name;
    return md5Hex(text);
}

std::string newScoreToken(std::string_view device, std::int32_t puan, std::int32_t sure, std::int32_t seviye)
{
    // Unsigned addition wraps by definition; the conversion back is modular in C++20.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(puan) + static_cast<std::uint32_t>(sure) +
                                               static_cast<std::uint32_t>(seviye));
    std::string text(device);
    // A wrapped sum is written with its minus sign: 2147483647 + 1 + 0 gives "-2147483648".
    text += std::to_string(sum);
    return md5Hex(text);
}

} // namespace velnor::server
