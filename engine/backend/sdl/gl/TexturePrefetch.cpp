#include "engine/backend/sdl/gl/TexturePrefetch.h"

#include <algorithm>

namespace eng::gl {

TexturePrefetch::~TexturePrefetch() { stop(); }

void TexturePrefetch::start(std::vector<TexturePtr> textures) {
#ifdef __EMSCRIPTEN__
  (void)textures;  // no threads in the page: each picture is decoded where it is first drawn
#else
  if (textures.empty()) return;
  std::lock_guard lock(m_);
  for (auto& t : textures) items_.push_back({std::move(t), std::nullopt, false});
  if (!running_) {
    if (worker_.joinable()) worker_.join();  // it has let go of the lock for the last time
    stopping_ = false;
    running_ = true;
    worker_ = std::thread([this] { run(); });
  }
#endif
}

namespace {
TexturePrefetch::Picture decodeWithMips(const std::string& path) {
  TexturePrefetch::Picture p;
  p.pixels = Texture::decode(path);
  if (!p.pixels.rgba.empty()) {
    p.mips = mipLevels(p.pixels.rgba.data(), p.pixels.w, p.pixels.h, p.pixels.w);
    const auto& px = p.pixels.rgba;
    p.opaque = true;
    for (size_t i = 3; i < px.size() && p.opaque; i += 4) p.opaque = px[i] == 255;
  }
  return p;
}
}  // namespace

void TexturePrefetch::run() {
  std::unique_lock lock(m_);
  for (;;) {
    while (next_ < items_.size() && items_[next_].taken) ++next_;  // the frame thread decoded it
    if (stopping_ || next_ >= items_.size()) break;
    const std::string path = items_[next_].texture->path();
    lock.unlock();
    Picture p = decodeWithMips(path);
    lock.lock();
    if (!stopping_) items_[next_].picture = std::move(p);
    ++next_;
    cv_.notify_all();
  }
  running_ = false;
}

std::optional<TexturePrefetch::Picture> TexturePrefetch::take(const Texture& t) {
  std::unique_lock lock(m_);
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.texture.get() == &t && !i.taken; });
  if (it == items_.end()) return std::nullopt;
  const size_t at = static_cast<size_t>(it - items_.begin());
  // The one being decoded is waited for; one the worker has not reached is decoded here
  // rather than after all those queued before it (a busy machine's worker falls behind).
  if (running_ && next_ == at) cv_.wait(lock, [&] { return next_ > at || stopping_; });
  Item& item = items_[at];
  item.taken = true;
  TexturePtr texture = std::move(item.texture);
  std::optional<Picture> out = std::move(item.picture);
  item.picture.reset();
  if (out || next_ > at) return out;  // decoded, or dropped by a stop
  lock.unlock();
  return decodeWithMips(texture->path());
}

void TexturePrefetch::stop() {
  {
    std::lock_guard lock(m_);
    stopping_ = true;
    cv_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(m_);
  items_.clear();
  next_ = 0;
}

}  // namespace eng::gl
