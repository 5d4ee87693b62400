#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/render/Texture.h"

namespace eng::gl {

// A scene's pictures decoded, with their mip levels built, on a thread of its own while the
// frame thread brings up the first frames; the frame thread takes each picture as it first
// uploads it. Start-up decodes about twenty pictures in some 7 ms, the second frame's largest
// CPU cost after the driver's.
class TexturePrefetch {
 public:
  struct Picture {
    DecodedPicture pixels;
    std::vector<std::vector<uint8_t>> mips;  // levels 1.. down to 1x1
    bool opaque = false;                     // every texel's alpha is 255
  };

  TexturePrefetch() = default;
  TexturePrefetch(const TexturePrefetch&) = delete;
  TexturePrefetch& operator=(const TexturePrefetch&) = delete;
  ~TexturePrefetch();

  // Decodes `textures` in order, after whatever an earlier start queued.
  void start(std::vector<TexturePtr> textures);
  // The picture of `t` when it was queued, once decoded (waiting for it if need be); nothing
  // for a texture never queued or already taken.
  std::optional<Picture> take(const Texture& t);
  // Forgets what was not taken (and the textures it held), after the picture being decoded.
  void stop();

 private:
  void run();

  std::mutex m_;
  std::condition_variable cv_;
  struct Item {
    TexturePtr texture;
    std::optional<Picture> picture;  // set by the worker
    bool taken = false;
  };
  std::vector<Item> items_;
  size_t next_ = 0;  // the first item the worker has not decoded
  bool stopping_ = false;
  bool running_ = false;  // the worker has items left (it ends when it runs out)
  std::thread worker_;
};

// Mip levels 1.. of an RGBA8 picture down to 1x1, each texel the rounded mean of the block it
// covers (2x2, or 3 wide where an odd size halves).
std::vector<std::vector<uint8_t>> mipLevels(const uint8_t* rgba, int w, int h, int rowLengthPixels);

}  // namespace eng::gl
