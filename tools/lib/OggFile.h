// Ogg Vorbis files: the music is shipped compressed (about a tenth of its WAV) and the
// game streams it. The reader decodes a whole file, for the asset checks and the tests.
#pragma once

#include <string>

#include "lib/Synth.h"
#include "lib/WavFile.h"

namespace velnor::tools {

// Mono at synth::kRate; quality is libvorbisenc's -0.1..1. False when it cannot be written.
bool writeOgg(const std::string& path, const synth::Buffer& samples, float quality = 0.4f);

// Decodes every sample (format 1, 16 bits, the first channel). False, with the reason in
// err, when the file is not Ogg Vorbis.
bool readOgg(const std::string& path, WavData& out, std::string& err);

}  // namespace velnor::tools
