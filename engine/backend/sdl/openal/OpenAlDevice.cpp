#include "engine/backend/sdl/openal/OpenAlDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"

namespace eng::al {

namespace {

// Four buffers of 8192 frames: three quarters of a second of music queued at 44.1 kHz, so a
// slow frame (a scene loading) does not run the queue dry, in 64 KB of memory for stereo.
constexpr int kStreamBuffers = 4;
constexpr int kStreamFrames = 8192;

bool streamed(const AudioClip& c) {
  return c.path.size() >= 4 && c.path.compare(c.path.size() - 4, 4, ".ogg") == 0;
}

}  // namespace

// The compressed file, mapped once through the asset layer (an APK has no files to open: there
// the reader's copy), and vorbisfile reading it from memory.
struct OpenAlDevice::Stream {
  const AudioClip* clip = nullptr;
  std::shared_ptr<const MappedAsset> file;
  std::string_view bytes;
  size_t pos = 0;
  OggVorbis_File vf{};
  bool open = false;
  int channels = 1;
  long rate = 44100;
  bool loop = false;
  bool ended = false;   // a clip that does not loop has been decoded to its end
  bool active = false;  // playing, or meant to be (between play and stop)
  ALuint buffers[kStreamBuffers] = {};
  std::vector<short> pcm;

  ~Stream() {
    if (open) ov_clear(&vf);
    if (buffers[0]) alDeleteBuffers(kStreamBuffers, buffers);
  }

  static size_t read(void* to, size_t size, size_t n, void* self) {
    auto& st = *static_cast<Stream*>(self);
    if (size == 0) return 0;
    const size_t count = std::min(n, (st.bytes.size() - st.pos) / size);
    std::memcpy(to, st.bytes.data() + st.pos, count * size);
    st.pos += count * size;
    return count;
  }
  static int seek(void* self, ogg_int64_t offset, int whence) {
    auto& st = *static_cast<Stream*>(self);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(st.pos)
                                                                          : static_cast<ogg_int64_t>(st.bytes.size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(st.bytes.size())) return -1;
    st.pos = static_cast<size_t>(to);
    return 0;
  }
  static long tell(void* self) { return static_cast<long>(static_cast<Stream*>(self)->pos); }
};

std::unique_ptr<OpenAlDevice> OpenAlDevice::open() { return open(openContext()); }

OpenAlDevice::Opened OpenAlDevice::openContext() {
  ALCdevice* d = alcOpenDevice(nullptr);
  if (!d) return {};
  // The game's few interface sounds need no effect sends and few voices. OpenAL Soft 1.19
  // sets aside mixing state for 256 voices whatever the sources asked for (7.6 MB resident,
  // the same with 4 sources or 300); without sends it is 2 MB less.
#ifdef ALC_MAX_AUXILIARY_SENDS
  const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, ALC_MONO_SOURCES, 60, ALC_STEREO_SOURCES, 4, 0};
#else
  // The browser's OpenAL (Web Audio) has no effects, and refuses a context asked for none.
  const ALCint attrs[] = {ALC_MONO_SOURCES, 60, ALC_STEREO_SOURCES, 4, 0};
#endif
  ALCcontext* c = alcCreateContext(d, attrs);
  if (!c || !alcMakeContextCurrent(c)) {
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return {};
  }
  return {d, c};
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(Opened opened) {
  if (!opened.device) {
    log("no sound device: the game runs silent");
    return nullptr;
  }
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(opened.device, opened.context));
}

OpenAlDevice::OpenAlDevice(ALCdevice* d, ALCcontext* c) : device_(d), context_(c) {
  // Pausing the whole device (mixing stops, sources keep their state) is what the app does
  // when it goes to the background; older drivers lack it and get sources paused one by one.
  if (alcIsExtensionPresent(d, "ALC_SOFT_pause_device")) {
    pauseDevice_ = reinterpret_cast<void (*)(ALCdevice*)>(alcGetProcAddress(d, "alcDevicePauseSOFT"));
    resumeDevice_ = reinterpret_cast<void (*)(ALCdevice*)>(alcGetProcAddress(d, "alcDeviceResumeSOFT"));
    // Both functions are needed: a device that could be paused but not resumed would stay silent,
    // so the slower way is used instead.
    canPauseDevice_ = pauseDevice_ && resumeDevice_;
  }
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1.0f);
}

OpenAlDevice::~OpenAlDevice() {
  for (auto& [s, src] : sources_) {
    alSourceStop(src.id);
    alSourcei(src.id, AL_BUFFER, 0);
    alDeleteSources(1, &src.id);
    const_cast<AudioSource*>(s)->deviceSource = 0;
  }
  sources_.clear();
  for (auto& [c, b] : buffers_)
    if (b.id) alDeleteBuffers(1, &b.id);
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

std::string OpenAlDevice::deviceName() const {
  const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
  return n ? n : "";
}

unsigned OpenAlDevice::bufferFor(const AudioClipPtr& clip) {
  if (!clip) return 0;
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end() && !it->second.clip.expired()) return it->second.id;
  if (it != buffers_.end()) {  // a new clip at a dead one's address
    if (it->second.id) alDeleteBuffers(1, &it->second.id);
    buffers_.erase(it);
  }
  Buffer b{clip, 0};
  const auto bytes = readAsset(clip->path);
  SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())) : nullptr;
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 len = 0;
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &data, &len)) {
    log("sound file could not be read: " + clip->path);
  } else {
    // Whatever the file holds, AL gets 16-bit mono or stereo at the file's rate.
    Uint8 channels = wav.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    int need = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, channels, wav.freq);
    std::vector<Uint8> pcm;
    if (need >= 0) {
      pcm.resize(static_cast<size_t>(len) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
      std::copy(data, data + len, pcm.begin());
      cvt.buf = pcm.data();
      cvt.len = static_cast<int>(len);
      if (need == 0 || SDL_ConvertAudio(&cvt) == 0)
        pcm.resize(static_cast<size_t>(need == 0 ? len : static_cast<Uint32>(cvt.len_cvt)));
      else
        pcm.clear();
    }
    SDL_FreeWAV(data);
    if (pcm.empty()) {
      log("sound file could not be converted: " + clip->path);
    } else {
      alGenBuffers(1, &b.id);
      alBufferData(b.id, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size()),
                   wav.freq);
      if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b.id);
        b.id = 0;
        log("sound file could not be loaded: " + clip->path);
      }
    }
  }
  buffers_[clip.get()] = b;
  return b.id;
}

OpenAlDevice::Source* OpenAlDevice::sourceFor(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it != sources_.end()) return &it->second;
  Source src;
  alGenSources(1, &src.id);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  // Interface sounds: no position, no distance fall-off.
  alSourcei(src.id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(src.id, AL_POSITION, 0, 0, 0);
  alSourcef(src.id, AL_ROLLOFF_FACTOR, 0.0f);
  s.deviceSource = src.id;
  return &(sources_[&s] = std::move(src));
}

std::unique_ptr<OpenAlDevice::Stream> OpenAlDevice::openStream(const AudioClipPtr& clip) {
  auto st = std::make_unique<Stream>();
  st->clip = clip.get();
  st->file = mapAsset(clip->path);
  const ov_callbacks io{&Stream::read, &Stream::seek, nullptr, &Stream::tell};
  if (!st->file) {
    log("sound file could not be read: " + clip->path);
    return nullptr;
  }
  st->bytes = st->file->bytes();
  if (ov_open_callbacks(st.get(), &st->vf, nullptr, 0, io) != 0) {
    log("sound file could not be read: " + clip->path);
    return nullptr;
  }
  st->open = true;
  const vorbis_info* vi = ov_info(&st->vf, -1);
  if (!vi || vi->channels < 1 || vi->channels > 2) {
    log("sound file could not be converted: " + clip->path);
    return nullptr;
  }
  st->channels = vi->channels;
  st->rate = vi->rate;
  st->pcm.resize(static_cast<size_t>(kStreamFrames) * static_cast<size_t>(st->channels));
  alGenBuffers(kStreamBuffers, st->buffers);
  if (alGetError() != AL_NO_ERROR) {
    std::fill(std::begin(st->buffers), std::end(st->buffers), 0u);
    log("sound file could not be loaded: " + clip->path);
    return nullptr;
  }
  return st;
}

bool OpenAlDevice::fill(Stream& st, unsigned b) {
  const size_t want = st.pcm.size() * sizeof(short);
  size_t have = 0;
  bool rewound = false;  // guards against a file that decodes to nothing
  while (have < want && !st.ended) {
    int section = 0;
    const long got = ov_read(&st.vf, reinterpret_cast<char*>(st.pcm.data()) + have, static_cast<int>(want - have), 0, 2, 1, &section);
    if (got > 0) {
      have += static_cast<size_t>(got);
      rewound = false;
    } else if (got == OV_HOLE) {
      continue;  // a gap in the data: vorbisfile goes on after it
    } else if (got == 0 && st.loop && !rewound && ov_pcm_seek(&st.vf, 0) == 0) {
      rewound = true;  // the loop's end runs on into its start within one buffer: no seam
    } else {
      st.ended = true;
    }
  }
  if (have == 0) return false;
  alBufferData(b, st.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, st.pcm.data(), static_cast<ALsizei>(have),
               static_cast<ALsizei>(st.rate));
  return alGetError() == AL_NO_ERROR;
}

void OpenAlDevice::pump() {
  for (auto& [s, src] : sources_) {
    Stream* st = src.stream.get();
    if (!st || !st->active) continue;
    ALint processed = 0;
    alGetSourcei(src.id, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint b = 0;
      alSourceUnqueueBuffers(src.id, 1, &b);
      if (fill(*st, b)) alSourceQueueBuffers(src.id, 1, &b);
    }
    ALint queued = 0, state = AL_STOPPED;
    alGetSourcei(src.id, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(src.id, AL_SOURCE_STATE, &state);
    if (queued == 0)
      st->active = false;  // played to its end
    else if (state == AL_STOPPED && !paused_)
      alSourcePlay(src.id);  // the queue ran dry (a frame slower than the queue): go on
  }
}

void OpenAlDevice::apply(const AudioSource& s, unsigned src, bool streamed) {
  // AL needs a positive pitch; a pitch of 0 or less would be an error, not silence.
  alSourcef(src, AL_PITCH, std::max(s.pitch(), 0.01f));
  alSourcef(src, AL_GAIN, std::max(s.volume(), 0.0f));
  // A stream loops in its decoder: AL would replay only the queued buffers.
  alSourcei(src, AL_LOOPING, s.loop && !streamed ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::play(AudioSource& s) {
  if (s.clip && streamed(*s.clip)) {
    playStream(s);
    return;
  }
  unsigned buf = bufferFor(s.clip);
  Source* entry = sourceFor(s);
  if (!entry) return;
  unsigned src = entry->id;
  alSourceStop(src);
  if (entry->stream) {  // was streaming another clip
    alSourcei(src, AL_BUFFER, 0);
    entry->stream.reset();
    entry->clip = nullptr;
  }
  if (entry->clip != s.clip.get()) {
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
    entry->clip = s.clip.get();
  }
  apply(s, src, false);
  pausedSources_.erase(src);
  if (buf) start(src);
}

void OpenAlDevice::playStream(AudioSource& s) {
  Source* entry = sourceFor(s);
  if (!entry) return;
  unsigned src = entry->id;
  alSourceStop(src);
  alSourcei(src, AL_BUFFER, 0);  // unqueues whatever is left of the last play
  entry->clip = nullptr;
  if (entry->stream && entry->stream->clip == s.clip.get()) {
    if (ov_pcm_seek(&entry->stream->vf, 0) != 0) entry->stream.reset();
  } else {
    entry->stream.reset();
  }
  if (!entry->stream) entry->stream = openStream(s.clip);
  Stream* st = entry->stream.get();
  if (!st) return;
  st->loop = s.loop;
  st->ended = false;
  int queued = 0;
  for (ALuint b : st->buffers)
    if (fill(*st, b)) {
      alSourceQueueBuffers(src, 1, &b);
      ++queued;
    }
  apply(s, src, true);
  st->active = queued > 0;
  if (st->active) start(src);
}

void OpenAlDevice::start(unsigned src) {
  alSourcePlay(src);
  pausedSources_.erase(src);
  if (paused_ && !canPauseDevice_) {
    // Started while the app is in the background: it waits with the others.
    alSourcePause(src);
    pausedSources_.insert(src);
  }
}

void OpenAlDevice::stop(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return;
  alSourceStop(it->second.id);
  if (it->second.stream) it->second.stream->active = false;
  pausedSources_.erase(it->second.id);
}

void OpenAlDevice::update(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return;
  if (Stream* st = it->second.stream.get()) st->loop = s.loop;
  apply(s, it->second.id, it->second.stream != nullptr);
}

bool OpenAlDevice::isPlaying(const AudioSource& s) const {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.id, AL_SOURCE_STATE, &state);
  if (const Stream* st = it->second.stream.get()) {
    // A queue that ran dry between two pumps still plays on; one decoded to its end is done.
    if (!st->active) return false;
    return state == AL_PLAYING || state == AL_PAUSED || !st->ended;
  }
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlDevice::release(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return;
  alSourceStop(it->second.id);
  alSourcei(it->second.id, AL_BUFFER, 0);  // the stream's buffers go with it
  alDeleteSources(1, &it->second.id);
  pausedSources_.erase(it->second.id);
  sources_.erase(it);
  s.deviceSource = 0;
}

void OpenAlDevice::pauseAll(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (canPauseDevice_) {
    (paused ? pauseDevice_ : resumeDevice_)(device_);
    return;
  }
  if (paused) {
    for (auto& [s, src] : sources_) {
      ALint state = AL_STOPPED;
      alGetSourcei(src.id, AL_SOURCE_STATE, &state);
      // Only sounds actually playing are noted. Starting a paused source continues it, but
      // starting a finished one would play it again from the beginning.
      if (state == AL_PLAYING) {
        alSourcePause(src.id);
        pausedSources_.insert(src.id);
      }
    }
  } else {
    for (unsigned id : pausedSources_) alSourcePlay(id);
    pausedSources_.clear();
  }
}

}  // namespace eng::al
