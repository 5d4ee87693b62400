/*
 * Writes 16-bit mono clips behind a fixed 44-byte header, and turns a WAV file, read whole into
 * memory, into floats. The reader walks the chunks in file order and needs the format chunk before
 * the data chunk, because it gives the size and type of the samples. Integers are copied in the
 * machine's byte order, which fits the format on little-endian hosts. Failure is returned as
 * false, and the reader puts the reason in err.
 */
#pragma once
// Just enough WAV for the sound tests: writing 16-bit mono clips, and reading what OpenAL
// Soft's file writer makes (WAVE_FORMAT_EXTENSIBLE, 16-bit or float samples).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

inline bool writeMonoWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  auto bytes = static_cast<uint32_t>(samples.size() * 2);
  // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes, a size of 236
  // and a file of 244.
  f.write("RIFF", 4), u32(36 + bytes), f.write("WAVE", 4);
  f.write("fmt ", 4), u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate) * 2), u16(2),
      u16(16);
  f.write("data", 4), u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return static_cast<bool>(f);
}

struct Wav {
  int rate = 0, channels = 0;
  std::vector<float> first;  // the first channel, -1..1
};

inline bool readWav(const std::string& path, Wav& out, std::string& err) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    err = "not a RIFF/WAVE file (" + std::to_string(d.size()) + " bytes)";
    return false;
  }
  auto rd16 = [&](size_t o) { uint16_t v; std::memcpy(&v, d.data() + o, 2); return v; };
  auto rd32 = [&](size_t o) { uint32_t v; std::memcpy(&v, d.data() + o, 4); return v; };
  int format = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    std::string id(d.data() + pos, 4);
    size_t len = rd32(pos + 4), body = pos + 8;
    if (id == "fmt ") {
      format = rd16(body);
      out.channels = rd16(body + 2);
      out.rate = static_cast<int>(rd32(body + 4));
      bits = rd16(body + 14);
      if (format == 0xFFFE && len >= 40) format = rd16(body + 24);  // the sub-format GUID starts with the code
    } else if (id == "data") {
      // The writer may leave the size unset when it is cut short: read to the end then.
      if (len == 0 || len == 0xFFFFFFFFu || body + len > d.size()) len = d.size() - body;
      // One step covers a sample of every channel, 8 bytes for stereo float, so reading at its
      // start picks the first channel. Without a format chunk it is 0 and the loop ends.
      int stride = out.channels * bits / 8;
      if (stride <= 0) break;
      for (size_t i = body; i + static_cast<size_t>(stride) <= body + len; i += static_cast<size_t>(stride)) {
        if (format == 1 && bits == 16) {
          int16_t s;
          std::memcpy(&s, d.data() + i, 2);
          out.first.push_back(s / 32768.0f);
        } else if (format == 3 && bits == 32) {
          float s;
          std::memcpy(&s, d.data() + i, 4);
          out.first.push_back(s);
        } else if (format == 1 && bits == 8) {
          // 8-bit samples are unsigned with silence at 128, so 192 becomes 0.5.
          out.first.push_back((static_cast<uint8_t>(d[i]) - 128) / 128.0f);
        } else {
          err = "sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits";
          return false;
        }
      }
      return true;
    }
    // Chunks start on even offsets, so an odd length is followed by a padding byte.
    pos = body + len + (len & 1);
  }
  err = "no data chunk";
  return false;
}

}  // namespace e2e
