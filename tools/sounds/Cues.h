// The game's sound cues, each made by code. The game finds a cue by a text that
// its clip name contains, so the names below are part of the contract.
#pragma once

#include <string>
#include <vector>

#include "lib/Synth.h"

namespace velnor::tools {

struct CueClip {
  std::string name;  // clip name = file name without ".wav"
  synth::Buffer samples;
};

std::vector<CueClip> makeCues();

}  // namespace velnor::tools
