#include "engine/backend/sdl/openal/OpenAlDevice.h"

#include <algorithm>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"

namespace eng::al {

std::unique_ptr<OpenAlDevice> OpenAlDevice::open() {
  ALCdevice* d = alcOpenDevice(nullptr);
  if (!d) {
    log("no sound device: the game runs silent");
    return nullptr;
  }
  ALCcontext* c = alcCreateContext(d, nullptr);
  if (!c || !alcMakeContextCurrent(c)) {
    log("no sound device: the game runs silent");
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return nullptr;
  }
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(d, c));
}

OpenAlDevice::OpenAlDevice(ALCdevice* d, ALCcontext* c) : device_(d), context_(c) {
  // Pausing the whole device (mixing stops, sources keep their state) is what the app does
  // when it goes to the background; older drivers lack it and get sources paused one by one.
  if (alcIsExtensionPresent(d, "ALC_SOFT_pause_device")) {
    pauseDevice_ = reinterpret_cast<void (*)(ALCdevice*)>(alcGetProcAddress(d, "alcDevicePauseSOFT"));
    resumeDevice_ = reinterpret_cast<void (*)(ALCdevice*)>(alcGetProcAddress(d, "alcDeviceResumeSOFT"));
    canPauseDevice_ = pauseDevice_ && resumeDevice_;
  }
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1.0f);
}

OpenAlDevice::~OpenAlDevice() {
  for (auto& [s, src] : sources_) {
    alSourceStop(src.id);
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
  return &(sources_[&s] = src);
}

void OpenAlDevice::apply(const AudioSource& s, unsigned src) {
  // AL needs a positive pitch; a pitch of 0 or less would be an error, not silence.
  alSourcef(src, AL_PITCH, std::max(s.pitch(), 0.01f));
  alSourcef(src, AL_GAIN, std::max(s.volume(), 0.0f));
  alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::play(AudioSource& s) {
  unsigned buf = bufferFor(s.clip);
  Source* entry = sourceFor(s);
  if (!entry) return;
  unsigned src = entry->id;
  alSourceStop(src);
  if (entry->clip != s.clip.get()) {
    alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
    entry->clip = s.clip.get();
  }
  apply(s, src);
  if (buf) alSourcePlay(src);
  pausedSources_.erase(src);
  if (paused_ && !canPauseDevice_ && buf) {
    // Started while the app is in the background: it waits with the others.
    alSourcePause(src);
    pausedSources_.insert(src);
  }
}

void OpenAlDevice::stop(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return;
  alSourceStop(it->second.id);
  pausedSources_.erase(it->second.id);
}

void OpenAlDevice::update(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it != sources_.end()) apply(s, it->second.id);
}

bool OpenAlDevice::isPlaying(const AudioSource& s) const {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(it->second.id, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlDevice::release(AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end()) return;
  alSourceStop(it->second.id);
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
