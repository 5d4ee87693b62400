#pragma once

namespace eng {

class AudioSource;

// What a sound backend does for audio sources. Absent (null) means no sound: the sources
// still keep their state and the trace still records every play.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void play(AudioSource& s) = 0;
  virtual void stop(AudioSource& s) = 0;
  // Pitch, volume or looping changed.
  virtual void update(AudioSource& s) = 0;
  virtual bool isPlaying(const AudioSource& s) const = 0;
  virtual void release(AudioSource& s) = 0;
  // Whole-device pause when the app goes to the background.
  virtual void pauseAll(bool paused) {}
};

}  // namespace eng
