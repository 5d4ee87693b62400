// The score server's request reading: any request target (path and query, as sent) is
// split, decoded and checked into one of the game's requests or a 4xx refusal, never a
// crash; what it lets through holds what the board may store.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "RequestParser.h"

using velnor::server::ParsedRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const ParsedRequest r = velnor::server::parseTarget(target);
  if (r.kind == ParsedRequest::Kind::Refused) {
    if (r.status < 400 || r.status > 499 || r.why.empty()) __builtin_trap();
    return 0;
  }
  if (size > velnor::server::kMaxTargetBytes) __builtin_trap();
  if (r.kind != ParsedRequest::Kind::BestScores) {
    if (r.device.empty() || r.device.size() > velnor::server::kMaxDeviceBytes ||
        !velnor::server::isValidUtf8(r.device))
      __builtin_trap();
  }
  if (r.kind == ParsedRequest::Kind::Rename &&
      (!velnor::server::isValidUtf8(r.name) || velnor::server::hasControlCharacter(r.name)))
    __builtin_trap();
  return 0;
}
