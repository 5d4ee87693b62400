#include "lib/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace velnor::tools {

namespace {
void put16(std::ofstream& o, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  o.write(b, 2);
}
void put32(std::ofstream& o, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
  o.write(b, 4);
}
}  // namespace

bool writeWav(const std::string& path, const synth::Buffer& samples) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  if (!o) return false;
  const std::uint32_t rate = synth::kRate;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  o.write("RIFF", 4);
  put32(o, 36 + dataBytes);
  o.write("WAVE", 4);
  o.write("fmt ", 4);
  put32(o, 16);
  put16(o, 1);  // PCM
  put16(o, 1);  // mono
  put32(o, rate);
  put32(o, rate * 2);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, dataBytes);
  for (float s : samples) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put16(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return static_cast<bool>(o.flush());
}

}  // namespace velnor::tools
