// A replay file is whatever the disk gives back: it reads whole, or is refused with a reason.
// What reads writes back to bytes that read as the same game. Each input is also taken as
// the uncompressed part of a file, so that the layout's reader is reached past zlib.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <zlib.h>

#include "engine/input/Replay.h"

namespace {

void check(std::string_view bytes) {
  eng::Replay r;
  std::string error;
  if (!eng::decodeReplay(bytes, r, error)) {
    if (error.empty()) __builtin_trap();
    return;
  }
  const std::string again = eng::encodeReplay(r);
  eng::Replay r2;
  if (!eng::decodeReplay(again, r2, error)) __builtin_trap();
  if (eng::encodeReplay(r2) != again || r2.frames() != r.frames() || r2.events.size() != r.events.size() ||
      r2.notes != r.notes || r2.checks.size() != r.checks.size())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check({reinterpret_cast<const char*>(data), size});
  // The same bytes as a file's body: magic, version, length, then the bytes compressed.
  uLongf packed = compressBound(size);
  std::string file(9 + packed, '\0');
  std::memcpy(file.data(), "VRPL", 4);
  file[4] = static_cast<char>(eng::Replay::kVersion);
  for (int i = 0; i < 4; ++i) file[5 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  if (compress2(reinterpret_cast<Bytef*>(file.data() + 9), &packed, data, size, 1) != Z_OK) return 0;
  file.resize(9 + packed);
  check(file);
  return 0;
}
