/*
 * Shapes and processes mono sample buffers for the sound generators. Envelopes are pure functions
 * of time, while the noise, saw, filter and reverb objects carry state from one sample to the
 * next, so a voice needs its own objects and must be produced in order. The buffer functions work
 * in place: mixInto lays voices over each other, echo and reverb add a wet signal, and levelling,
 * trimming and edge fades finish a clip.
 */
#include "lib/Synth.h"

#include <algorithm>

namespace velnor::tools::synth {

float pluckEnv(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (t < attack) {
    const float x = t / attack;
    return x * x * (3 - 2 * x);
  }
  return std::exp(-(t - attack) / decay);
}

float adsr(float t, float length, float attack, float decay, float sustain, float release) {
  if (t < 0) return 0;
  auto held = [&](float u) {
    if (u < attack) return u / attack;
    return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < length) return held(t);
  const float r = t - length;
  if (r >= release * 6) return 0;
  // Release starts from the level held at `length`, not from the sustain level, so a note let go
  // halfway through its attack falls from 0.5 without a jump.
  return held(length) * std::exp(-r / release);
}

float Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

namespace {
// Correction around the saw's jump, with t the phase and dt the phase step, both in cycles. At
// phase 0 it returns -1, which lifts the raw -1 to 0, the middle of the jump; more than one step
// from the wrap it is 0.
float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
}  // namespace

float Saw::next(float hz) {
  const float dt = hz / kRate;
  const float v = 2 * phase_ - 1 - polyBlep(phase_, dt);
  phase_ += dt;
  if (phase_ >= 1) phase_ -= 1;
  return v;
}

Svf::Out Svf::process(float in, float cutoffHz, float resonance) {
  // tan grows without bound towards half the sample rate, so the cutoff is held at 19845 Hz or
  // less.
  const float g = std::tan(3.14159265f * std::min(cutoffHz, kRate * 0.45f) / kRate);
  const float k = 1.0f / resonance;
  const float a1 = 1 / (1 + g * (g + k));
  const float a2 = g * a1, a3 = g * a2;
  const float v3 = in - ic2_;
  const float v1 = a1 * ic1_ + a2 * v3;
  const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return {v2, v1, in - k * v1 - v2};
}

Reverb::Reverb(float roomSize, float damping)
    : feedback_(roomSize * 0.28f + 0.7f), damp_(damping * 0.4f) {
  for (int n : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
    combs_.push_back({std::vector<float>(static_cast<size_t>(n), 0.0f)});
  for (int n : {556, 441, 341, 225}) allpasses_.push_back({std::vector<float>(static_cast<size_t>(n), 0.0f)});
}

float Reverb::process(float in) {
  const float x = in * 0.015f;
  float out = 0;
  for (Comb& c : combs_) {
    const float y = c.buf[c.pos];
    // One-pole low-pass inside the feedback loop: a larger damp_ makes high frequencies die away
    // faster than low ones.
    c.store = y * (1 - damp_) + c.store * damp_;
    c.buf[c.pos] = x + c.store * feedback_;
    if (++c.pos == c.buf.size()) c.pos = 0;
    out += y;
  }
  for (AllPass& a : allpasses_) {
    const float b = a.buf[a.pos];
    a.buf[a.pos] = out + b * 0.5f;
    if (++a.pos == a.buf.size()) a.pos = 0;
    out = b - out;
  }
  return out;
}

void mixInto(Buffer& dst, const Buffer& src, int at, float gain) {
  if (at < 0) return;
  const size_t need = static_cast<size_t>(at) + src.size();
  if (dst.size() < need) dst.resize(need, 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[static_cast<size_t>(at) + i] += src[i] * gain;
}

void echo(Buffer& b, float seconds, float feedback, float wet) {
  const size_t d = static_cast<size_t>(samples(seconds));
  if (d == 0) return;
  std::vector<float> line(d, 0.0f);
  size_t pos = 0;
  for (float& s : b) {
    const float delayed = line[pos];
    line[pos] = s + delayed * feedback;
    if (++pos == d) pos = 0;
    s += delayed * wet;
  }
}

// The buffer keeps its length, so a caller who wants the tail to ring out needs silence at the
// end.
void reverb(Buffer& b, float roomSize, float damping, float wet) {
  Reverb r(roomSize, damping);
  for (float& s : b) s += r.process(s) * wet;
}

void normalise(Buffer& b, float peak) {
  float m = 0;
  for (float s : b) m = std::max(m, std::fabs(s));
  if (m <= 0) return;
  const float k = peak / m;
  for (float& s : b) s *= k;
}

void fadeEdges(Buffer& b, float inSeconds, float outSeconds) {
  const size_t n = b.size();
  const size_t fi = std::min(n, static_cast<size_t>(samples(inSeconds)));
  const size_t fo = std::min(n, static_cast<size_t>(samples(outSeconds)));
  for (size_t i = 0; i < fi; ++i) b[i] *= static_cast<float>(i) / fi;
  for (size_t i = 0; i < fo; ++i) b[n - 1 - i] *= static_cast<float>(i) / fo;
}

// Keeps up to 882 samples (0.02 s) past the last one at or above the threshold, without growing
// the buffer.
void trimTail(Buffer& b, float threshold) {
  size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) < threshold) --end;
  b.resize(std::min(b.size(), end + static_cast<size_t>(samples(0.02f))));
}

}  // namespace velnor::tools::synth
