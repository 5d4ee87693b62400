#include "engine/render/Texture.h"

#include <climits>
#include <map>

#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"

namespace eng {

Texture::Texture(std::string name, int w, int h, std::vector<uint8_t> rgba)
    : path_(std::move(name)), fromFile_(false), tried_(true), w_(w), h_(h), rgba_(std::move(rgba)) {}

void Texture::dropPixels() const {
  if (!fromFile_ || rgba_.empty()) return;
  std::vector<uint8_t>().swap(rgba_);
  tried_ = false;
}

std::string Texture::name() const { return fileStem(path_); }

bool Texture::loadPixels() const {
  if (tried_) return !rgba_.empty();
  tried_ = true;
  const auto bytes = readAsset(path_);
  int n = 0;
  unsigned char* data =
      bytes && bytes->size() <= static_cast<size_t>(INT_MAX)
          ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                  &w_, &h_, &n, 4)
          : nullptr;
  if (!data) {
    log("picture could not be read: " + path_);
    w_ = h_ = 0;
    return false;
  }
  rgba_.assign(data, data + static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
  stbi_image_free(data);
  return true;
}

TexturePtr loadTexture(const std::string& assetPath) {
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  auto& w = cache[assetPath];
  if (auto t = w.lock()) return t;
  auto t = std::make_shared<Texture>(assetPath);
  w = t;
  return t;
}

SpritePtr loadSprite(const std::string& assetPath) {
  auto s = std::make_shared<Sprite>();
  s->texture = loadTexture(assetPath);
  return s;
}

std::vector<SpritePtr> loadSpriteFolder(const std::string& folder) {
  std::vector<SpritePtr> out;
  for (const auto& file : listAssetFolder(folder, [](const std::string& l) { log(l); }))
    out.push_back(loadSprite(file));
  return out;
}

}  // namespace eng
