#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace eng::al {

// Audio sources played through OpenAL Soft: one AL source per engine source, one AL buffer
// per WAV clip (read from the asset folder on first play). An Ogg Vorbis clip (the music) is
// streamed instead: it stays compressed in memory and a few small buffers queued on its
// source are decoded again as they play out, by pump() on the frame thread.
class OpenAlDevice : public AudioDevice {
 public:
  // Opens the default device; null (after one log line) when there is none, and the game
  // then runs silent.
  static std::unique_ptr<OpenAlDevice> open();
  // The same in two steps, so that a start-up opens the sound device while its window comes
  // up: `openContext` on any thread (it logs nothing, and makes the context current for the
  // process), `open(Opened)` then on the frame thread.
  struct Opened {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
  };
  static Opened openContext();
  static std::unique_ptr<OpenAlDevice> open(Opened opened);
  ~OpenAlDevice() override;

  void play(AudioSource& s) override;
  void stop(AudioSource& s) override;
  void update(AudioSource& s) override;
  bool isPlaying(const AudioSource& s) const override;
  void release(AudioSource& s) override;
  void pauseAll(bool paused) override;

  std::string deviceName() const;

  // Refills the streamed sources' played buffers; once a frame. Never waits: it decodes
  // only what has played since the last call.
  void pump();

 private:
  OpenAlDevice(ALCdevice* d, ALCcontext* c);
  unsigned bufferFor(const AudioClipPtr& clip);
  struct Source;
  // The AL source of `s`, made on first use; null when AL has none to give.
  Source* sourceFor(AudioSource& s);
  void apply(const AudioSource& s, unsigned src, bool streamed);
  void playStream(AudioSource& s);
  // Plays src, or holds it at once while the app is in the background.
  void start(unsigned src);
  struct Stream;
  std::unique_ptr<Stream> openStream(const AudioClipPtr& clip);
  // Decodes the next piece of the stream into buffer b; false at the end of a clip that
  // does not loop (or when nothing can be decoded).
  bool fill(Stream& st, unsigned b);

  ALCdevice* device_;
  ALCcontext* context_;
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    unsigned id = 0;  // 0: the file could not be read
  };
  std::map<const AudioClip*, Buffer> buffers_;
  struct Source {
    unsigned id = 0;
    const AudioClip* clip = nullptr;  // clip whose buffer is attached
    std::unique_ptr<Stream> stream;   // an Ogg Vorbis clip's decoder and queued buffers
  };
  std::unordered_map<const AudioSource*, Source> sources_;
  bool paused_ = false;
  bool canPauseDevice_ = false;
  std::set<unsigned> pausedSources_;  // without device pausing: sources we paused ourselves
  void (*pauseDevice_)(ALCdevice*) = nullptr;
  void (*resumeDevice_)(ALCdevice*) = nullptr;
};

}  // namespace eng::al
