#include "sounds/Cues.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace velnor::tools {

using namespace synth;

namespace {

// One voice rendered sample by sample: f(t) for t in seconds from the start.
// The last few milliseconds fade out, so a voice cut short never clicks.
Buffer render(float seconds, const std::function<float(float)>& f) {
  Buffer b(static_cast<size_t>(samples(seconds)));
  for (size_t i = 0; i < b.size(); ++i) b[i] = f(static_cast<float>(i) / kRate);
  fadeEdges(b, 0.0f, std::min(0.02f, 0.2f * seconds));
  return b;
}

// FM bell: bright at the strike, mellowing as the modulation dies away.
Buffer bell(float hz, float decay, float index, float ratio) {
  return render(decay * 7, [=](float t) {
    const float e = pluckEnv(t, 0.002f, decay);
    const float i = index * std::exp(-t / (decay * 0.4f));
    return e * std::sin(kTau * hz * t + i * std::sin(kTau * hz * ratio * t));
  });
}

// Softened square: odd harmonics falling off quickly.
float softSquare(float phase) {
  return std::sin(phase) + 0.28f * std::sin(3 * phase) + 0.1f * std::sin(5 * phase);
}

// Refused move: two short low blips, the second lower ("uh-uh").
Buffer olmadi() {
  Buffer out;
  const float starts[2] = {0.0f, 0.11f}, pitch[2] = {233.0f, 185.0f};
  for (int k = 0; k < 2; ++k) {
    float phase = 0;
    Svf lp;
    Buffer blip = render(0.16f, [&, k](float t) {
      const float hz = pitch[k] * (1.0f - 0.08f * std::min(t / 0.09f, 1.0f));
      phase += kTau * hz / kRate;
      const float gate = t < 0.085f ? 1.0f : std::exp(-(t - 0.085f) / 0.012f);
      const float e = pluckEnv(t, 0.004f, 0.09f) * gate;
      return lp.process(softSquare(phase), 1800.0f, 0.7f).low * e;
    });
    mixInto(out, blip, samples(starts[k]));
  }
  return out;
}

// Cylinder turn: a quick band of noise sweeping upwards, with a faint tick.
Buffer kaydir() {
  Noise n(0x6b617964);
  Svf bp;
  return render(0.2f, [&](float t) {
    const float u = std::min(t / 0.16f, 1.0f);
    const float centre = 600.0f * std::pow(4.0f, u);
    const float e = u < 0.25f ? u / 0.25f : std::exp(-(u - 0.25f) * 5.0f);
    const float swish = bp.process(n.next(), centre, 2.5f).band * e;
    const float tick = 0.25f * std::sin(kTau * 1500.0f * t) * std::exp(-t / 0.006f);
    return swish + tick;
  });
}

// Rotation: a short rising chirp with a little FM sparkle.
Buffer donder() {
  float phase = 0;
  return render(0.17f, [&](float t) {
    const float hz = 600.0f + 420.0f * std::min(t / 0.05f, 1.0f);
    phase += kTau * hz / kRate;
    const float e = pluckEnv(t, 0.003f, 0.045f);
    const float fm = 0.8f * std::exp(-t / 0.03f) * std::sin(2 * phase);
    return e * (std::sin(phase + fm) + 0.25f * std::sin(2 * phase) * std::exp(-t / 0.02f));
  });
}

// Fast drop: a falling whoosh with a falling tone underneath.
Buffer hizli() {
  Noise n(0x68697a6c);
  Svf bp;
  float phase = 0;
  return render(0.34f, [&](float t) {
    const float u = std::min(t / 0.28f, 1.0f);
    const float centre = 3500.0f * std::pow(0.1f, u);
    const float e = u < 0.12f ? u / 0.12f : std::exp(-(u - 0.12f) * 3.5f);
    phase += kTau * (880.0f * std::pow(0.25f, u)) / kRate;
    return bp.process(n.next(), centre, 3.0f).band * e + 0.22f * std::sin(phase) * e;
  });
}

// Landing: a soft thud, a falling sine with a dull knock on top.
Buffer kon() {
  Noise n(0x6b6f6e21);
  Svf lp;
  float phase = 0;
  return render(0.32f, [&](float t) {
    const float hz = 55.0f + 110.0f * std::exp(-t / 0.025f);
    phase += kTau * hz / kRate;
    const float body = std::sin(phase) * pluckEnv(t, 0.002f, 0.09f);
    const float dust = 0.6f * lp.process(n.next(), 900.0f, 0.7f).low * std::exp(-t / 0.012f);
    const float knock = 0.25f * std::sin(kTau * 330.0f * t) * std::exp(-t / 0.02f);
    return std::tanh(1.5f * (body + dust + knock));
  });
}

// Row cleared: a shimmering upward sweep of bells. The game raises its pitch
// for each further row, so it is pitched to stay pleasant up to +40 %.
Buffer yoket() {
  Buffer out;
  const float notes[4] = {79, 83, 86, 91};  // G5 B5 D6 G6
  for (int k = 0; k < 4; ++k) {
    const float hz = midiHz(notes[k]);
    mixInto(out, bell(hz, 0.22f, 1.4f, 2.0f), samples(0.03f * k), 0.5f);
    mixInto(out, bell(hz * 1.0035f, 0.22f, 1.0f, 2.0f), samples(0.03f * k + 0.004f), 0.3f);
  }
  Noise n(0x796f6b65);
  Svf bp;
  mixInto(out, render(0.45f, [&](float t) {
    const float u = std::min(t / 0.3f, 1.0f);
    const float e = u < 0.2f ? u / 0.2f : std::exp(-(u - 0.2f) * 4.0f);
    return bp.process(n.next(), 2000.0f * std::pow(3.5f, u), 4.0f).band * e;
  }), 0, 0.35f);
  reverb(out, 0.5f, 0.4f, 0.9f);
  return out;
}

// Level up: a bright rising arpeggio settling on a major chord.
Buffer seviye() {
  Buffer out;
  const float arp[6] = {72, 76, 79, 84, 88, 91};  // C5 E5 G5 C6 E6 G6
  for (int k = 0; k < 6; ++k)
    mixInto(out, bell(midiHz(arp[k]), 0.3f, 1.2f, 1.0f), samples(0.07f * k), 0.4f);
  for (float note : {84.0f, 88.0f, 91.0f}) {
    const float hz = midiHz(note);
    mixInto(out, render(1.0f, [=](float t) {
      const float vib = 1.0f + 0.004f * std::sin(kTau * 5.5f * t) * std::min(t / 0.2f, 1.0f);
      return adsr(t, 0.35f, 0.02f, 0.3f, 0.45f, 0.18f) *
             (std::sin(kTau * hz * vib * t) + 0.2f * std::sin(2 * kTau * hz * vib * t));
    }), samples(0.42f), 0.22f);
  }
  reverb(out, 0.6f, 0.4f, 1.1f);
  return out;
}

// Menu opens / closes: two soft pops, rising or falling.
Buffer popPair(float first, float second) {
  Buffer out;
  const float notes[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    const float hz = midiHz(notes[k]);
    float phase = 0;
    mixInto(out, render(0.14f, [&](float t) {
      phase += kTau * hz * (1.0f + 0.15f * std::exp(-t / 0.01f)) / kRate;
      return pluckEnv(t, 0.003f, 0.045f) * (std::sin(phase) + 0.2f * std::sin(2 * phase));
    }), samples(0.07f * k));
  }
  return out;
}

Buffer menuac() { return popPair(79, 86); }      // G5 -> D6
Buffer menukapat() { return popPair(86, 79); }   // D6 -> G5

// Button: a soft, very short click.
Buffer tik() {
  Noise n(0x74696b21);
  Svf hp;
  return render(0.05f, [&](float t) {
    const float ping = std::sin(kTau * 2200.0f * t) * std::exp(-t / 0.004f);
    const float body = 0.3f * std::sin(kTau * 700.0f * t) * std::exp(-t / 0.008f);
    const float grit = 0.3f * hp.process(n.next(), 3000.0f, 0.7f).band * pluckEnv(t, 0.0004f, 0.0015f);
    return ping + body + grit;
  });
}

// Reward: the two-note coin, with a few sparkles drifting after it.
Buffer can() {
  Buffer out;
  const float hz[2] = {987.8f, 1318.5f};  // B5, E6
  const float starts[2] = {0.0f, 0.075f}, lengths[2] = {0.09f, 0.42f}, decays[2] = {0.3f, 0.16f};
  for (int k = 0; k < 2; ++k) {
    Svf lp;
    mixInto(out, render(lengths[k], [&, k](float t) {
      return lp.process(softSquare(kTau * hz[k] * t), 5000.0f, 0.7f).low * pluckEnv(t, 0.002f, decays[k]);
    }), samples(starts[k]));
  }
  Noise n(0x63616e21);
  for (int k = 0; k < 7; ++k) {
    const float at = 0.08f + 0.06f * k + 0.02f * n.next();
    const float f = 3200.0f + 1400.0f * (n.next() + 1);
    const float amp = 0.16f + 0.06f * n.next();
    mixInto(out, render(0.12f, [=](float t) {
      return std::sin(kTau * f * t) * pluckEnv(t, 0.001f, 0.03f);
    }), samples(at), amp);
  }
  reverb(out, 0.45f, 0.5f, 0.7f);
  return out;
}

// Power-up: a quick magic run up a pentatonic scale over a rising swoosh.
Buffer temizle() {
  Buffer out;
  const float run[12] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96, 98};
  for (int k = 0; k < 12; ++k)
    mixInto(out, bell(midiHz(run[k]), 0.25f, 1.0f, 2.0f), samples(0.035f * k), 0.28f);
  Noise n(0x74656d7a);
  Svf bp;
  mixInto(out, render(0.7f, [&](float t) {
    const float u = std::min(t / 0.5f, 1.0f);
    const float e = std::sin(3.14159f * u) * (t < 0.5f ? 1.0f : std::exp(-(t - 0.5f) * 10));
    return bp.process(n.next(), 800.0f * std::pow(7.5f, u), 2.0f).band * e;
  }), 0, 0.3f);
  reverb(out, 0.7f, 0.4f, 1.2f);
  return out;
}

// Game over: a slow, gentle descending phrase ending in C minor.
Buffer bitti() {
  Buffer out;
  struct Note {
    float at, midi, length;
  };
  const Note phrase[4] = {{0.0f, 67, 0.24f}, {0.3f, 63, 0.24f}, {0.6f, 62, 0.24f}, {0.9f, 60, 1.0f}};
  for (const Note& n : phrase) {
    const float hz = midiHz(n.midi);
    mixInto(out, render(n.length + 1.2f, [=](float t) {
      const float vib = 1.0f + 0.004f * std::sin(kTau * 5.0f * t) * std::clamp((t - 0.2f) / 0.3f, 0.0f, 1.0f);
      const float ph = kTau * hz * vib * t;
      const float tone = std::sin(ph) + 0.11f * std::sin(3 * ph) + 0.04f * std::sin(5 * ph) +
                         0.3f * std::sin(0.5f * ph);
      return adsr(t, n.length, 0.012f, 0.25f, 0.6f, 0.22f) * tone;
    }), samples(n.at), 0.5f);
  }
  for (float note : {48.0f, 55.0f, 63.0f}) {  // C3 G3 Eb4 under the last note
    const float hz = midiHz(note);
    mixInto(out, render(2.3f, [=](float t) {
      return adsr(t, 1.0f, 0.15f, 0.5f, 0.7f, 0.3f) * (std::sin(kTau * hz * t) + 0.15f * std::sin(2 * kTau * hz * t));
    }), samples(0.9f), 0.16f);
  }
  reverb(out, 0.7f, 0.5f, 1.0f);
  return out;
}

struct Recipe {
  const char* name;
  Buffer (*make)();
  float level;  // peak level: quiet clicks, fuller jingles
};

const Recipe kRecipes[] = {
    {"olmadi", olmadi, 0.7f},   {"kaydir", kaydir, 0.55f},  {"donder", donder, 0.6f},
    {"hizli", hizli, 0.65f},    {"kon", kon, 0.9f},         {"yoket", yoket, 0.75f},
    {"seviye", seviye, 0.85f},  {"menuac", menuac, 0.6f},   {"menukapat", menukapat, 0.6f},
    {"tik", tik, 0.45f},        {"can", can, 0.8f},         {"temizle", temizle, 0.8f},
    {"bitti", bitti, 0.85f},
};

}  // namespace

std::vector<CueClip> makeCues() {
  std::vector<CueClip> cues;
  for (const Recipe& r : kRecipes) {
    Buffer b = r.make();
    normalise(b, r.level);
    trimTail(b, 0.0005f);
    fadeEdges(b, 0.0005f, 0.01f);
    cues.push_back({r.name, std::move(b)});
  }
  return cues;
}

}  // namespace velnor::tools
