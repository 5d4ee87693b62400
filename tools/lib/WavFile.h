// RIFF/WAVE files: the writer makes what the game loads (16-bit PCM, mono, 44.1 kHz);
// the reader also takes what OpenAL Soft's file writer makes, for the sound tests.
#pragma once

#include <string>
#include <vector>

#include "lib/Synth.h"

namespace velnor::tools {

// Samples outside -1..1 are clipped. False when the file cannot be written.
bool writeWav(const std::string& path, const synth::Buffer& samples);

struct WavData {
  int format = 0;  // 1 PCM, 3 float (the sub-format of an extensible file)
  int rate = 0, channels = 0, bits = 0;
  std::vector<float> first;  // the first channel, -1..1
  // The data chunk's size was unset or ran past the end: read to the end of the file,
  // as a writer that was cut short leaves it.
  bool truncated = false;
  double seconds() const { return rate ? static_cast<double>(first.size()) / rate : 0.0; }
};

// Reads 8- and 16-bit PCM and 32-bit float samples. False, with the reason in err, for
// anything else.
bool readWav(const std::string& path, WavData& out, std::string& err);

}  // namespace velnor::tools
