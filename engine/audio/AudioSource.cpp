/*
 * Shares clip records by path and keeps each source's playing state. Playing and stopping record
 * the trace event first, then set playing_, then tell the audio device if the engine has one, so
 * the trace does not depend on a device.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/platform/AssetFolder.h"

namespace eng {

AudioClipPtr loadClip(const std::string& assetPath) {
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  // The cache holds weak references: loads of one path share a clip while it is in use, and a
  // later load makes a new one.
  auto& w = cache[assetPath];
  if (auto c = w.lock()) return c;
  auto c = std::make_shared<AudioClip>();
  c->path = assetPath;
  c->name = fileStem(assetPath);
  w = c;
  return c;
}

// playing_ and deviceSource keep their defaults, so a copy does not take over the original's
// handle.
AudioSource::AudioSource(const AudioSource& o)
    : ComponentOf<AudioSource>(o), clip(o.clip), loop(o.loop), pitch_(o.pitch_), volume_(o.volume_) {}

AudioSource::~AudioSource() {
  if (auto* dev = engine().audio) dev->release(*this);
}

void AudioSource::setPitch(float p) {
  pitch_ = p;
  if (auto* dev = engine().audio) dev->update(*this);
}

void AudioSource::setVolume(float v) {
  volume_ = v;
  if (auto* dev = engine().audio) dev->update(*this);
}

void AudioSource::play() {
  if (loop)
    engine().record({{"kind", "music"}, {"action", "start"}});
  else
    engine().record({{"kind", "cue"}, {"name", clip ? clip->name : std::string()}, {"pitch", std::round(static_cast<double>(pitch_) * 10000.0) / 10000.0}});
  playing_ = true;
  if (auto* dev = engine().audio) dev->play(*this);
}

void AudioSource::stop() {
  if (loop && playing_) engine().record({{"kind", "music"}, {"action", "stop"}});
  playing_ = false;
  if (auto* dev = engine().audio) dev->stop(*this);
}

bool AudioSource::isPlaying() const {
  if (auto* dev = engine().audio) return dev->isPlaying(*this);
  return playing_ && loop;  // without a device one-shots end at once
}

}  // namespace eng
