// Plays clips through OpenAL Soft into its WAV file writer and measures what came out:
// pitch 2 is an octave up, volume 0.5 half the amplitude, a loop keeps playing until
// stopped. Without a usable device the backend reports no device and nothing breaks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "E2eScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/backend/sdl/openal/OpenAlDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "lib/OggFile.h"
#include "lib/WavFile.h"
#include "tests/support/TempDir.h"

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

// A wait that no busy machine should outlast; reaching it fails the test that waited.
constexpr auto kLongest = std::chrono::seconds(10);

// Waits until `done` holds, looking every millisecond (and running `each` first, when given).
template <class Done>
bool waitUntil(Done done, const std::function<void()>& each = nullptr) {
  const auto until = std::chrono::steady_clock::now() + kLongest;
  for (;;) {
    if (each) each();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::resetProcessState();
    folder_ = std::make_unique<testsupport::TempDir>("sound");
    dir_ = folder_->path();
    ASSERT_TRUE(velnor::tools::writeWav(dir_ + "/tone.wav", tone(0.4, 16000.0)));
    eng::setAssetRoot(dir_);
  }
  void TearDown() override {
    eng::resetProcessState();
    eng::engine().audio = nullptr;
    dev_.reset();
  }
  // Points OpenAL Soft at its file writer; must happen before the first device opens.
  void useWaveWriter() {
    const std::string conf = dir_ + "/alsoft.conf";
    wav_ = dir_ + "/out.wav";
    std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=" << kRate << "\n[wave]\nfile=" << wav_ << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
  }
  // Opens the device and points the engine at it; null when it did not open.
  eng::al::OpenAlDevice* openDevice() {
    dev_ = eng::al::OpenAlDevice::open();
    eng::engine().audio = dev_.get();
    return dev_.get();
  }
  // A source on an object of its own, with one clip of the test's folder.
  eng::AudioSource& speaker(const std::string& clip, bool loop = false) {
    auto& src = eng::createObject("Speaker").addComponent<eng::AudioSource>();
    src.clip = eng::loadClip(clip);
    src.loop = loop;
    return src;
  }
  // Closes the device, which finishes the file writer's file, and reads back what it wrote.
  bool closeAndRead(velnor::tools::WavData& wav) {
    eng::resetProcessState();
    eng::engine().audio = nullptr;
    dev_.reset();
    std::string err;
    const bool ok = velnor::tools::readWav(wav_, wav, err);
    EXPECT_TRUE(ok) << err;
    return ok;
  }
  // The device's own clock: how much it has mixed (or written), in seconds.
  double mixedSeconds() const {
    ALCdevice* d = alcGetContextsDevice(alcGetCurrentContext());
    static const auto clock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(d, "alcGetInteger64vSOFT"));
    ALCint64SOFT ns = 0;
    if (clock) clock(d, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return static_cast<double>(ns) / 1e9;
  }
  // Waits until the device has mixed `seconds` more, pumping the streamed sources as the
  // game's frames do when `pump`: the time a sound takes is the device's, not the test's.
  bool waitMixed(double seconds, bool pump = false) {
    const double until = mixedSeconds() + seconds;
    return waitUntil([&] { return mixedSeconds() >= until; }, [&] {
      if (pump) dev_->pump();
    });
  }
  static bool waitWhilePlaying(const eng::AudioSource& s) {
    return waitUntil([&] { return !s.isPlaying(); });
  }
  std::unique_ptr<testsupport::TempDir> folder_;
  std::string dir_, wav_;
  std::unique_ptr<eng::al::OpenAlDevice> dev_;
};

TEST_F(Sound, PitchAndVolumeReachTheOutput) {
  useWaveWriter();
  ASSERT_TRUE(openDevice()) << "the wave writer should open";
  auto& src = speaker("tone.wav");
  src.play();
  EXPECT_TRUE(src.isPlaying());
  ASSERT_TRUE(waitWhilePlaying(src)) << "a one-shot ends with its clip";
  ASSERT_TRUE(waitMixed(0.1));  // a gap of silence between the two
  src.setPitch(2.0f);
  src.setVolume(0.5f);
  src.play();
  ASSERT_TRUE(waitWhilePlaying(src));
  ASSERT_TRUE(waitMixed(0.1));
  velnor::tools::WavData wav;
  ASSERT_TRUE(closeAndRead(wav));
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

// A looping clip, played as a file (WAV) or streamed as the music is (Ogg Vorbis, decoded a
// few buffers ahead and refilled by the frames' pump): one unbroken sound, past its end many
// times over, silent after the stop. 0.4 s of 440 Hz is a whole number of periods, so a
// seamless loop is one unbroken sine.
struct LoopCase {
  const char* clip;
  double seconds;  // how long it plays: for the stream, more than the buffers queued at the start
  bool streamed;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.clip; }
class SoundLoop : public Sound, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SoundLoop, PlaysOnSeamlesslyUntilStopped) {
  const LoopCase& c = GetParam();
  if (c.streamed) {
    ASSERT_TRUE(velnor::tools::writeOgg(dir_ + "/tone.ogg", tone(0.4, 16000.0)));
  }
  useWaveWriter();
  ASSERT_TRUE(openDevice());
  auto& src = speaker(c.clip, true);
  src.play();
  ASSERT_TRUE(waitMixed(c.seconds, c.streamed));
  EXPECT_TRUE(src.isPlaying());
  src.stop();
  EXPECT_FALSE(src.isPlaying());
  ASSERT_TRUE(waitMixed(0.2, c.streamed));
  velnor::tools::WavData wav;
  ASSERT_TRUE(closeAndRead(wav));
  auto b = bursts(wav.first, wav.rate);
  ASSERT_EQ(b.size(), 1u) << "one unbroken sound";
  float seconds = static_cast<float>(b[0].end - b[0].begin) / static_cast<float>(wav.rate);
  EXPECT_GT(seconds, c.seconds - 0.2) << "past the end of the clip, and again";
  // and silent after the stop, until the device closed
  EXPECT_GT(wav.first.size() - b[0].end, static_cast<size_t>(wav.rate / 20));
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

INSTANTIATE_TEST_SUITE_P(Sound, SoundLoop,
                         ::testing::Values(LoopCase{"tone.wav", 1.0, false}, LoopCase{"tone.ogg", 2.0, true}),
                         [](const ::testing::TestParamInfo<LoopCase>& i) {
                           return i.param.streamed ? "Streamed" : "Whole";
                         });

TEST_F(Sound, PausedDeviceHoldsItsSources) {
  // OpenAL Soft's file writer cannot pause (it rewrites its header), so this one runs on the
  // null driver, which mixes in real time, and reads where the source has got to.
  setenv("ALSOFT_DRIVERS", "null", 1);
  unsetenv("ALSOFT_CONF");
  ASSERT_TRUE(velnor::tools::writeWav(dir_ + "/long.wav", tone(3.0, 8000.0)));
  ASSERT_TRUE(openDevice());
  auto& src = speaker("long.wav");
  src.play();
  auto offset = [&] {
    ALfloat s = 0;
    alGetSourcef(src.deviceSource, AL_SEC_OFFSET, &s);
    return s;
  };
  ASSERT_TRUE(waitUntil([&] { return offset() > 0.1f; })) << "it plays";
  const float before = offset();
  dev_->pauseAll(true);  // the app went to the background
  // Time passes (there is no event for nothing happening); the device stands still.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const float during = offset();
  EXPECT_TRUE(src.isPlaying()) << "a held source still counts as playing";
  EXPECT_LT(during - before, 0.1f) << "no progress while paused";
  dev_->pauseAll(false);
  EXPECT_TRUE(waitUntil([&] { return offset() - during > 0.15f; })) << "goes on after the resume";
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
