/*
 * Computes the request digest by passing the text to the engine's MD5 helper.
 */
#include "online/CoreExtensions.h"

#include "engine/platform/Md5.h"

namespace velnor {

std::string CoreExtensions::ToMd5(std::string_view metin) { return eng::md5Hex(metin); }

}  // namespace velnor
