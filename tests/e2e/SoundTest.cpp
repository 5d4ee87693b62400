// Plays clips through OpenAL Soft into its WAV file writer and measures what came out:
// pitch 2 is an octave up, volume 0.5 half the amplitude, a loop keeps playing until
// stopped. Without a usable device the backend reports no device and nothing breaks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <AL/al.h>

#include "E2eScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/openal/OpenAlDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "lib/OggFile.h"
#include "lib/WavFile.h"

namespace {

constexpr int kRate = velnor::tools::synth::kRate;  // what the clip writer writes
constexpr float kTone = 440.0f;

// A kTone sine wave at kRate; amplitude in 16-bit steps.
velnor::tools::synth::Buffer tone(double seconds, double amplitude) {
  velnor::tools::synth::Buffer s(static_cast<size_t>(kRate * seconds));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(amplitude / 32767.0 * std::sin(2.0 * M_PI * kTone * static_cast<double>(i) / kRate));
  return s;
}

struct Burst {
  size_t begin, end;
};

// Runs of sound separated by at least 20 ms of silence.
std::vector<Burst> bursts(const std::vector<float>& s, int rate) {
  std::vector<Burst> out;
  size_t gap = static_cast<size_t>(rate / 50), quiet = gap;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) > 0.02f) {
      if (quiet >= gap) out.push_back({i, i});
      out.back().end = i;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return out;
}

// Frequency by counting rising zero crossings over the middle of a burst, and peak level.
void measure(const std::vector<float>& s, Burst b, int rate, float& hz, float& peak) {
  size_t len = b.end - b.begin, from = b.begin + len / 10, to = b.end - len / 10;
  int crossings = 0;
  size_t firstX = 0, lastX = 0;
  peak = 0;
  for (size_t i = from + 1; i < to; ++i) {
    peak = std::max(peak, std::fabs(s[i]));
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (!crossings) firstX = i;
      lastX = i;
      ++crossings;
    }
  }
  hz = crossings > 1 ? static_cast<float>(crossings - 1) * static_cast<float>(rate) / static_cast<float>(lastX - firstX) : 0.0f;
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::resetProcessState();
    dir_ = e2e::tempDir("sound");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(velnor::tools::writeWav(dir_ + "/tone.wav", tone(0.4, 16000.0)));
    eng::setAssetRoot(dir_);
  }
  void TearDown() override {
    eng::engine().audio = nullptr;
    eng::resetProcessState();
  }
  // Points OpenAL Soft at its file writer; must happen before the first device opens.
  std::string useWaveWriter() {
    std::string wav = dir_ + "/out.wav", conf = dir_ + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=" << kRate << "\n[wave]\nfile=" << wav << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    return wav;
  }
  static void waitWhilePlaying(const eng::AudioSource& s, double limitSeconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (s.isPlaying() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  static void pause(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }
  // Waits as the game's frames do: a pump of the streamed sources every 16 ms.
  static void pumpFor(eng::al::OpenAlDevice& dev, double s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < until) {
      dev.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  std::string dir_;
};

TEST_F(Sound, PitchAndVolumeReachTheOutput) {
  std::string out = useWaveWriter();
  {
    auto dev = eng::al::OpenAlDevice::open();
    ASSERT_TRUE(dev) << "the wave writer should open";
    eng::engine().audio = dev.get();
    auto& go = eng::createObject("Speaker");
    auto& src = go.addComponent<eng::AudioSource>();
    src.clip = eng::loadClip("tone.wav");
    src.play();
    EXPECT_TRUE(src.isPlaying());
    waitWhilePlaying(src, 3.0);
    EXPECT_FALSE(src.isPlaying()) << "a one-shot ends with its clip";
    pause(0.1);
    src.setPitch(2.0f);
    src.setVolume(0.5f);
    src.play();
    waitWhilePlaying(src, 3.0);
    pause(0.1);
    eng::destroyImmediate(go);
    eng::engine().audio = nullptr;
  }  // closing the device finishes the file
  velnor::tools::WavData wav;
  std::string err;
  ASSERT_TRUE(velnor::tools::readWav(out, wav, err)) << err;
  ASSERT_GT(wav.rate, 0);
  auto b = bursts(wav.first, wav.rate);
  ASSERT_EQ(b.size(), 2u) << "two plays, apart";
  float hz1, peak1, hz2, peak2;
  measure(wav.first, b[0], wav.rate, hz1, peak1);
  measure(wav.first, b[1], wav.rate, hz2, peak2);
  EXPECT_NEAR(hz1, kTone, kTone * 0.02f);
  EXPECT_NEAR(hz2 / hz1, 2.0f, 0.04f) << hz1 << " Hz then " << hz2 << " Hz";
  EXPECT_NEAR(peak2 / peak1, 0.5f, 0.06f);
  // An octave up plays the clip in half the time.
  float d1 = static_cast<float>(b[0].end - b[0].begin), d2 = static_cast<float>(b[1].end - b[1].begin);
  EXPECT_NEAR(d2 / d1, 0.5f, 0.06f);
}

TEST_F(Sound, LoopPlaysUntilStopped) {
  std::string out = useWaveWriter();
  {
    auto dev = eng::al::OpenAlDevice::open();
    ASSERT_TRUE(dev);
    eng::engine().audio = dev.get();
    auto& go = eng::createObject("Music");
    auto& src = go.addComponent<eng::AudioSource>();
    src.clip = eng::loadClip("tone.wav");
    src.loop = true;
    src.play();
    pause(1.0);  // two and a half times the clip
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    pause(0.2);
    eng::destroyImmediate(go);
    eng::engine().audio = nullptr;
  }
  velnor::tools::WavData wav;
  std::string err;
  ASSERT_TRUE(velnor::tools::readWav(out, wav, err)) << err;
  auto b = bursts(wav.first, wav.rate);
  ASSERT_EQ(b.size(), 1u) << "one unbroken sound";
  float seconds = static_cast<float>(b[0].end - b[0].begin) / static_cast<float>(wav.rate);
  EXPECT_GT(seconds, 0.8f) << "past the end of the clip, twice over";
  // and silent after the stop, until the device closed
  EXPECT_GT(wav.first.size() - b[0].end, static_cast<size_t>(wav.rate / 20));
}

TEST_F(Sound, StreamedLoopRunsOnSeamlessly) {
  // The music's way: Ogg Vorbis, decoded a few buffers ahead. 0.4 s of 440 Hz is a whole
  // number of periods, so a seamless loop is one unbroken sine.
  ASSERT_TRUE(velnor::tools::writeOgg(dir_ + "/tone.ogg", tone(0.4, 16000.0)));
  std::string out = useWaveWriter();
  {
    auto dev = eng::al::OpenAlDevice::open();
    ASSERT_TRUE(dev);
    eng::engine().audio = dev.get();
    auto& go = eng::createObject("Music");
    auto& src = go.addComponent<eng::AudioSource>();
    src.clip = eng::loadClip("tone.ogg");
    src.loop = true;
    src.play();
    pumpFor(*dev, 2.0);  // five times the clip, and more than the buffers queued at the start
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    pumpFor(*dev, 0.2);
    eng::destroyImmediate(go);
    eng::engine().audio = nullptr;
  }
  velnor::tools::WavData wav;
  std::string err;
  ASSERT_TRUE(velnor::tools::readWav(out, wav, err)) << err;
  auto b = bursts(wav.first, wav.rate);
  ASSERT_EQ(b.size(), 1u) << "one unbroken sound";
  float seconds = static_cast<float>(b[0].end - b[0].begin) / static_cast<float>(wav.rate);
  EXPECT_GT(seconds, 1.8f);
  float hz, peak;
  measure(wav.first, b[0], wav.rate, hz, peak);
  EXPECT_NEAR(hz, kTone, kTone * 0.02f);
  // No click where the end meets the start: no step between samples beyond what the sine
  // itself takes (2 pi f / rate of its amplitude), with room for the codec's noise.
  const float sineStep = 2.0f * static_cast<float>(M_PI) * kTone / static_cast<float>(wav.rate) * peak;
  float worst = 0;
  for (size_t i = b[0].begin + wav.rate / 100; i < b[0].end - wav.rate / 100; ++i)
    worst = std::max(worst, std::fabs(wav.first[i] - wav.first[i - 1]));
  EXPECT_LT(worst, sineStep * 1.5f);
}

TEST_F(Sound, PausedDeviceHoldsItsSources) {
  // OpenAL Soft's file writer cannot pause (it rewrites its header), so this one runs on the
  // null driver, which mixes in real time, and reads where the source has got to.
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
  ASSERT_TRUE(velnor::tools::writeWav(dir_ + "/long.wav", tone(3.0, 8000.0)));
  auto dev = eng::al::OpenAlDevice::open();
  ASSERT_TRUE(dev);
  eng::engine().audio = dev.get();
  auto& go = eng::createObject("Music");
  auto& src = go.addComponent<eng::AudioSource>();
  src.clip = eng::loadClip("long.wav");
  src.play();
  auto offset = [&] {
    ALfloat s = 0;
    alGetSourcef(src.deviceSource, AL_SEC_OFFSET, &s);
    return s;
  };
  pause(0.3);
  float before = offset();
  dev->pauseAll(true);  // the app went to the background
  pause(0.5);
  float during = offset();
  EXPECT_TRUE(src.isPlaying()) << "a held source still counts as playing";
  dev->pauseAll(false);
  pause(0.3);
  float after = offset();
  EXPECT_GT(before, 0.1f);
  EXPECT_LT(during - before, 0.1f) << "no progress while paused";
  EXPECT_GT(after - during, 0.15f) << "goes on after the resume";
  eng::destroyImmediate(go);
  eng::engine().audio = nullptr;
}

TEST_F(Sound, WithoutADeviceTheGameRunsSilent) {
  // Run with a driver list naming nothing that exists (set by the test's environment).
  std::vector<std::string> lines;
  int sink = eng::addLogSink([&](const std::string& l) { lines.push_back(l); });
  auto dev = eng::al::OpenAlDevice::open();
  eng::removeLogSink(sink);
  EXPECT_FALSE(dev);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "no sound device: the game runs silent");
  // Sources keep working without one.
  auto& go = eng::createObject("Speaker");
  auto& src = go.addComponent<eng::AudioSource>();
  src.clip = eng::loadClip("tone.wav");
  src.play();
  EXPECT_FALSE(src.isPlaying());
}

}  // namespace
