#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

// Plays one clip with a pitch and a volume. A looping source is music: the trace records
// its start and stop; a one-shot source records a cue with the pitch it played at.
class AudioSource : public ComponentOf<AudioSource> {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  AudioClipPtr clip;
  bool loop = false;

  float pitch() const { return pitch_; }
  void setPitch(float p);
  float volume() const { return volume_; }
  void setVolume(float v);

  void play();  // from the start of the clip
  void stop();
  bool isPlaying() const;

  unsigned deviceSource = 0;  // the backend's handle

 private:
  float pitch_ = 1.0f;
  float volume_ = 1.0f;
  bool playing_ = false;
};

}  // namespace eng
