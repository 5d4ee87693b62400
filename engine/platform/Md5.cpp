#include "engine/platform/Md5.h"

#include <cstdint>

#include <md5.h>  // libmd

namespace eng {

std::string md5Hex(std::string_view utf8) {
  char hex[MD5_DIGEST_STRING_LENGTH];  // 32 lowercase digits and the NUL
  if (!MD5Data(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), hex)) return {};
  return std::string(hex, MD5_DIGEST_STRING_LENGTH - 1);
}

}  // namespace eng
