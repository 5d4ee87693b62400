/*
 * Converts between float samples and RIFF/WAVE bytes. The writer puts out a fixed 44-byte header
 * and then the samples, with the sizes computed beforehand so that it need not seek back. The
 * reader loads the whole file and walks its chunks: the format chunk must come before the data
 * chunk, because its channel count and sample width decide how the data is stepped through.
 */
#include "lib/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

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
  // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, so 100 samples give 236.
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

// Samples are appended to out.first, and truncated is set but not cleared, so pass a fresh
// WavData.
bool readWav(const std::string& path, WavData& out, std::string& err) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    err = "not a RIFF/WAVE file (" + std::to_string(d.size()) + " bytes)";
    return false;
  }
  auto rd16 = [&](size_t o) {
    std::uint16_t v;
    std::memcpy(&v, d.data() + o, 2);
    return v;
  };
  auto rd32 = [&](size_t o) {
    std::uint32_t v;
    std::memcpy(&v, d.data() + o, 4);
    return v;
  };
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    const std::string id(d.data() + pos, 4);
    size_t len = rd32(pos + 4);
    const size_t body = pos + 8;
    if (id == "fmt " && len >= 16 && body + 16 <= d.size()) {
      out.format = rd16(body);
      out.channels = rd16(body + 2);
      out.rate = static_cast<int>(rd32(body + 4));
      out.bits = rd16(body + 14);
      // An extensible file's sub-format GUID starts with the format code.
      if (out.format == 0xFFFE && len >= 40 && body + 26 <= d.size()) out.format = rd16(body + 24);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) break;
      if (len == 0 || len == 0xFFFFFFFFu || body + len > d.size()) {
        out.truncated = true;
        len = d.size() - body;
      }
      const size_t stride = static_cast<size_t>(out.channels) * static_cast<size_t>(out.bits) / 8;
      if (stride == 0) break;
      // Steps one frame at a time and decodes the sample at its start, which is the first channel:
      // 16-bit stereo has a stride of 2 * 16 / 8 = 4 bytes. An incomplete frame at the end is
      // skipped.
      for (size_t i = body; i + stride <= body + len; i += stride) {
        if (out.format == 1 && out.bits == 16) {
          std::int16_t v;
          std::memcpy(&v, d.data() + i, 2);
          out.first.push_back(v / 32768.0f);
        } else if (out.format == 3 && out.bits == 32) {
          float v;
          std::memcpy(&v, d.data() + i, 4);
          out.first.push_back(v);
        } else if (out.format == 1 && out.bits == 8) {
          // 8-bit PCM is unsigned around 128, so 0 becomes -1 and 255 becomes 0.992.
          out.first.push_back((static_cast<std::uint8_t>(d[i]) - 128) / 128.0f);
        } else {
          err = "sample format " + std::to_string(out.format) + "/" + std::to_string(out.bits) + " bits";
          return false;
        }
      }
      return true;
    }
    // RIFF pads odd chunks to an even length without counting the pad byte: after a body of 5
    // bytes the next chunk starts 6 bytes on.
    pos = body + len + (len & 1);
  }
  err = "no data chunk";
  return false;
}

}  // namespace velnor::tools
