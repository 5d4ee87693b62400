#pragma once
#include <memory>
#include <string>

namespace eng {

// A sound file of the asset folder; its name (file name without extension) is what the
// game matches cue texts against.
struct AudioClip {
  std::string name;
  std::string path;  // relative to the asset root
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

AudioClipPtr loadClip(const std::string& assetPath);

}  // namespace eng
