/*
 * Renders the music by synthesis from a chord table and a melody table. Each note becomes its own
 * short buffer, built from an envelope and an oscillator, and is mixed into one of five instrument
 * buses at its time in samples. The piece is scheduled twice in a row. The pad bus is then
 * filtered and the arpeggio and lead get echoes, before all five are summed, put through reverb,
 * cut to the second cycle and normalised. That order matters, since the cut has to come after
 * every effect that leaves a tail.
 */
#include "sounds/Music.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace velnor::tools {

using namespace synth;

namespace {

// 60 / 96 gives 0.625 s a beat, so a bar lasts 2.5 s and the 24 bars last 60 s. Note starts, note
// lengths and echo times derive from these values.
constexpr float kBeat = 60.0f / 96.0f;
constexpr float kBar = 4 * kBeat;
constexpr int kBars = 24;
constexpr float kLoop = kBars * kBar;

// The pad needs at least four notes, because the arpeggio reads pad[0] to pad[3] without a bounds
// check.
struct Chord {
  float bass;
  std::vector<float> pad;  // MIDI notes, low to high
};

const Chord kAm7{45, {57, 60, 64, 67}};
const Chord kFmaj7{41, {53, 57, 60, 64}};
const Chord kC{36, {55, 60, 64, 67}};
const Chord kG{43, {55, 59, 62, 67}};
const Chord kDm7{38, {57, 60, 62, 65}};
const Chord kE7{40, {56, 59, 62, 64}};
const Chord kEsus4{40, {52, 57, 59, 64}};
const Chord kEm7{40, {55, 59, 62, 64}};
const Chord kCmaj7{36, {55, 59, 60, 64}};

// Three 8-bar sections; the last bar leads back into the first.
const Chord* const kProgression[kBars] = {
    &kAm7,   &kFmaj7, &kC,    &kG,    &kAm7, &kFmaj7, &kDm7,   &kE7,
    &kFmaj7, &kG,     &kEm7,  &kAm7,  &kDm7, &kG,     &kCmaj7, &kE7,
    &kAm7,   &kFmaj7, &kC,    &kG,    &kDm7, &kFmaj7, &kEsus4, &kE7,
};

// Bar and beat count from zero, and beats is the written length: {8, 1.5f, 69, 0.5f} starts
// 20.9375 s into the cycle.
struct TuneNote {
  int bar;
  float beat, midi, beats;
};

// The tune enters in the second section, so the loop breathes at its start.
const TuneNote kTune[] = {
    {8, 0, 72, 1.5f},  {8, 1.5f, 69, 0.5f}, {8, 2, 72, 1},   {8, 3, 76, 1},
    {9, 0, 74, 2},     {9, 2, 71, 1},       {9, 3, 67, 1},
    {10, 0, 71, 1.5f}, {10, 1.5f, 74, 0.5f}, {10, 2, 76, 2},
    {11, 0, 72, 3},    {11, 3, 67, 1},
    {12, 0, 69, 1.5f}, {12, 1.5f, 72, 0.5f}, {12, 2, 74, 1}, {12, 3, 77, 1},
    {13, 0, 79, 2},    {13, 2, 77, 1},       {13, 3, 74, 1},
    {14, 0, 76, 3},    {14, 3, 72, 1},
    {15, 0, 71, 2},    {15, 2, 68, 2},
    {16, 0, 76, 2},    {16, 2, 72, 2},
    {17, 0, 69, 2},    {17, 2, 72, 1},       {17, 3, 74, 1},
    {18, 0, 76, 3},    {18, 3, 79, 1},
    {19, 0, 74, 4},
    {20, 0, 77, 2},    {20, 2, 74, 2},
    {21, 0, 72, 2},    {21, 2, 69, 2},
    {22, 0, 69, 2},    {22, 2, 71, 2},
    {23, 0, 68, 3},
};

// Calls f once per sample in rising time order. Callers rely on this, as their oscillators, phases
// and filters advance one step per call. The 0.2 * seconds limit only matters for notes shorter
// than 0.1 s.
Buffer note(float seconds, const std::function<float(float)>& f) {
  Buffer b(static_cast<size_t>(samples(seconds)));
  for (size_t i = 0; i < b.size(); ++i) b[i] = f(static_cast<float>(i) / kRate);
  fadeEdges(b, 0.0f, std::min(0.02f, 0.2f * seconds));
  return b;
}

// Two saws detuned by 0.4% up and down beat slowly against each other: at 440 Hz they run at about
// 441.8 and 438.2 Hz. The 3 s past the held length leave room for the release.
Buffer padNote(float midi, float length) {
  const float hz = midiHz(midi);
  Saw a, b;
  return note(length + 3.0f, [&](float t) {
    return adsr(t, length, 0.35f, 1.0f, 0.8f, 0.5f) * 0.5f * (a.next(hz * 1.004f) + b.next(hz * 0.996f));
  });
}

Buffer bassNote(float midi, float length) {
  const float hz = midiHz(midi);
  return note(length + 0.6f, [=](float t) {
    // The pitch is constant, so the phase can come straight from t and no state is kept between
    // calls.
    const float ph = kTau * hz * t;
    return adsr(t, length, 0.006f, 0.25f, 0.6f, 0.07f) *
           (std::sin(ph) + 0.25f * std::sin(2 * ph) + 0.1f * std::sin(3 * ph));
  });
}

Buffer arpNote(float midi) {
  const float hz = midiHz(midi);
  return note(1.6f, [=](float t) {
    // The modulator runs at the carrier's own frequency, which keeps the overtones harmonic. Its
    // depth falls from 1.1 to about 0.4 after 0.12 s, so the attack is bright and the rest close
    // to a sine.
    const float i = 1.1f * std::exp(-t / 0.12f);
    return pluckEnv(t, 0.003f, 0.32f) * std::sin(kTau * hz * t + i * std::sin(kTau * hz * t));
  });
}

Buffer leadNote(float midi, float length) {
  const float hz = midiHz(midi);
  float phase = 0;
  return note(length + 1.5f, [&](float t) {
    // The vibrato, 5 Hz and 0.3% deep, starts at 0.15 s and is full at 0.45 s, so short notes stay
    // almost straight.
    const float vib = 1.0f + 0.003f * std::sin(kTau * 5.0f * t) * std::clamp((t - 0.15f) / 0.3f, 0.0f, 1.0f);
    // The phase is summed step by step because the frequency changes; multiplying it by t would
    // make the vibrato swing wider as the note goes on.
    phase += kTau * hz * vib / kRate;
    return adsr(t, length, 0.03f, 0.3f, 0.7f, 0.22f) * (std::sin(phase) + 0.15f * std::sin(3 * phase));
  });
}

Buffer shaker(Noise& n, float decay) {
  Svf hp;
  return note(0.15f, [&](float t) {
    return hp.process(n.next(), 6500.0f, 0.7f).high * pluckEnv(t, 0.004f, decay);
  });
}

Buffer kick() {
  float phase = 0;
  return note(0.4f, [&](float t) {
    // The pitch drops from 108 Hz towards 48 Hz and is near 70 Hz after 0.03 s.
    phase += kTau * (48.0f + 60.0f * std::exp(-t / 0.03f)) / kRate;
    return std::sin(phase) * pluckEnv(t, 0.002f, 0.14f);
  });
}

// Arpeggio orders through the chord tones (index 4 = lowest tone an octave up).
const int kArpA[8] = {0, 1, 2, 3, 4, 3, 2, 1};
const int kArpB[8] = {0, 2, 1, 3, 2, 4, 3, 1};

// Renders one cycle starting at `start` into the buses.
void scheduleCycle(float start, Buffer& pad, Buffer& bass, Buffer& arp, Buffer& lead, Buffer& perc,
                   Noise& noise) {
  const Buffer thump = kick();
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = *kProgression[bar];
    const float t0 = start + bar * kBar;
    const int section = bar / 8;
    for (float m : c.pad) mixInto(pad, padNote(m, kBar), samples(t0), 0.07f);

    mixInto(bass, bassNote(c.bass, 1.4f * kBeat), samples(t0), 0.4f);
    mixInto(bass, bassNote(c.bass, 0.9f * kBeat), samples(t0 + 2 * kBeat), 0.32f);
    if (section > 0) mixInto(bass, bassNote(c.bass + 12, 0.4f * kBeat), samples(t0 + 3.5f * kBeat), 0.22f);

    const int* order = section == 1 ? kArpB : kArpA;
    for (int k = 0; k < 8; ++k) {
      const int idx = order[k];
      // Everything sounds an octave above the pad. On Am7, index 0 gives 57 + 12 = 69 and index 4
      // gives 57 + 12 + 12 = 81.
      const float m = (idx < 4 ? c.pad[idx] : c.pad[0] + 12) + 12;
      const float accent = (k % 4 == 0) ? 1.0f : 0.72f;
      mixInto(arp, arpNote(m), samples(t0 + k * kBeat / 2), 0.14f * accent);
    }

    for (int k = 0; k < 8; ++k) {
      const bool off = k % 2 == 1;
      const float level = (section == 0 && bar < 4) ? 0.5f : 1.0f;
      mixInto(perc, shaker(noise, off ? 0.03f : 0.018f), samples(t0 + k * kBeat / 2),
              level * (off ? 0.05f : 0.03f));
    }
    if (bar >= 4) {
      mixInto(perc, thump, samples(t0), 0.3f);
      mixInto(perc, thump, samples(t0 + 2 * kBeat), 0.2f);
    }
  }
  // Holding 92% of the written length separates repeated notes: one beat is held for 0.575 s of
  // its 0.625 s.
  for (const TuneNote& n : kTune)
    mixInto(lead, leadNote(n.midi, n.beats * kBeat * 0.92f), samples(start + n.bar * kBar + n.beat * kBeat),
            0.16f);
}

}  // namespace

Buffer makeMusicLoop() {
  // Two cycles back to back; the second one already carries the tails of the
  // first (releases, echoes, reverb), so cut out alone it loops seamlessly.
  const size_t loop = static_cast<size_t>(samples(kLoop));
  // The last pad notes start at 117.5 s and last 5.5 s, ending at 123 s, so 4 s of extra room
  // holds them.
  const size_t total = 2 * loop + static_cast<size_t>(samples(4.0f));
  Buffer pad(total), bass(total), arp(total), lead(total), perc(total);
  Noise noise(0x6d757a6b);
  for (int cycle = 0; cycle < 2; ++cycle)
    scheduleCycle(cycle * kLoop, pad, bass, arp, lead, perc, noise);

  // The pad breathes through a slowly moving filter; its period divides the loop.
  Svf lp;
  for (size_t i = 0; i < pad.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // One 10 s sweep moves the cutoff between 600 and 1600 Hz. Six sweeps fit the loop, so the
    // cutoff is equal at both ends of the cut.
    pad[i] = lp.process(pad[i], 1100.0f + 500.0f * std::sin(kTau * t / 10.0f), 0.8f).low;
  }
  // 0.75 beat is 0.469 s, which places the first echo between the arpeggio's eighth notes, 0.3125
  // s apart.
  echo(arp, 0.75f * kBeat, 0.32f, 0.35f);
  echo(lead, 0.75f * kBeat, 0.25f, 0.2f);

  Buffer mixBus(total, 0.0f);
  for (size_t i = 0; i < total; ++i) mixBus[i] = pad[i] + bass[i] + arp[i] + lead[i] + perc[i];
  reverb(mixBus, 0.75f, 0.5f, 0.9f);

  Buffer out(mixBus.begin() + static_cast<long>(loop), mixBus.begin() + static_cast<long>(2 * loop));
  normalise(out, 0.8f);
  return out;
}

}  // namespace velnor::tools
