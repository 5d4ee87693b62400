// Building blocks for the sound generators: mono float buffers at 44.1 kHz,
// envelopes, oscillators, noise, filters, delay and reverb. Everything is
// deterministic, so every build makes byte-identical clips.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace velnor::tools::synth {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530717958f;

using Buffer = std::vector<float>;

inline int samples(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Attack, then exponential decay with time constant `decay` (seconds).
float pluckEnv(float t, float attack, float decay);
// Attack / decay / sustain level / release, for a note held `length` seconds.
float adsr(float t, float length, float attack, float decay, float sustain, float release);

// Small fast deterministic noise source (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  float next();  // -1..1
 private:
  std::uint32_t state_;
};

// Sawtooth with polyBLEP corrections (few aliasing artefacts, cheap).
class Saw {
 public:
  float next(float hz);
 private:
  float phase_ = 0;
};

// Topology-preserving state-variable filter; the cutoff may change every sample.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  Out process(float in, float cutoffHz, float resonance /* 0.5 .. 10 */);
 private:
  float ic1_ = 0, ic2_ = 0;
};

// Mono reverb after Freeverb: parallel damped combs into series all-passes.
class Reverb {
 public:
  Reverb(float roomSize, float damping);
  float process(float in);
 private:
  struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> buf;
    size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allpasses_;
  float feedback_, damp_;
};

// Adds src into dst starting at sample `at`, scaled by gain; grows dst if needed.
void mixInto(Buffer& dst, const Buffer& src, int at, float gain = 1.0f);
// Feedback delay line run over the whole buffer (wet signal added in place).
void echo(Buffer& b, float seconds, float feedback, float wet);
// Runs the reverb over the buffer and mixes the wet signal in.
void reverb(Buffer& b, float roomSize, float damping, float wet);
// Scales so that the largest sample magnitude is `peak`.
void normalise(Buffer& b, float peak);
// Short fades at both ends so clips never start or stop with a click.
void fadeEdges(Buffer& b, float inSeconds, float outSeconds);
// Drops the silent tail below `threshold` (keeps a little release).
void trimTail(Buffer& b, float threshold);

}  // namespace velnor::tools::synth
