// Plain RIFF/WAVE writer: 16-bit PCM, mono, 44.1 kHz (what the game loads).
#pragma once

#include <string>

#include "lib/Synth.h"

namespace velnor::tools {

// Samples outside -1..1 are clipped. False when the file cannot be written.
bool writeWav(const std::string& path, const synth::Buffer& samples);

}  // namespace velnor::tools
