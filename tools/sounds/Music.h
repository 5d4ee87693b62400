// The background music: a gentle loop of pad, bass, arpeggio, a simple tune
// and a soft shaker. The end runs into the start without a seam.
#pragma once

#include "lib/Synth.h"

namespace velnor::tools {

// One full loop (exactly 24 bars at 96 beats a minute: 60 s).
synth::Buffer makeMusicLoop();

}  // namespace velnor::tools
