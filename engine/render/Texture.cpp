/*
 * Textures start as a path only; loadPixels decodes the file on demand, or adoptPixels takes a
 * picture decoded beforehand. Both rely on tried_, so a failed file is neither read nor logged
 * again. The path cache holds weak references, leaving the lifetime of a texture to its users.
 */
#include "engine/render/Texture.h"

#include <climits>
#include <map>

#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"

namespace eng {

// tried_ starts true because there is no file to read: loadPixels then just reports whether there
// are pixels.
Texture::Texture(std::string name, int w, int h, std::vector<uint8_t> rgba)
    : path_(std::move(name)), fromFile_(false), tried_(true), w_(w), h_(h), rgba_(std::move(rgba)) {}

void Texture::dropPixels() const {
  // A file that failed also has no pixels, so it returns here with tried_ still set and is not
  // retried.
  if (!fromFile_ || rgba_.empty()) return;
  // Swapping with an empty vector releases the memory, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(rgba_);
  tried_ = false;
}

std::string Texture::name() const { return fileStem(path_); }

DecodedPicture Texture::decode(const std::string& assetPath) {
  DecodedPicture out;
  const auto bytes = readAsset(assetPath);
  int n = 0;
  // stb_image takes the length as an int, so a larger file counts as unreadable.
  unsigned char* data =
      bytes && bytes->size() <= static_cast<size_t>(INT_MAX)
          ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                  &out.w, &out.h, &n, 4)
          : nullptr;
  if (!data) return {};
  // The 4 passed above forces four channels whatever the file has, so 64 by 32 pixels give 8192
  // bytes.
  out.rgba.assign(data, data + static_cast<size_t>(out.w) * static_cast<size_t>(out.h) * 4);
  stbi_image_free(data);
  return out;
}

bool Texture::adoptPixels(DecodedPicture picture) const {
  if (tried_) return !rgba_.empty();
  tried_ = true;
  if (picture.rgba.empty()) {
    log("picture could not be read: " + path_);
    w_ = h_ = 0;
    return false;
  }
  w_ = picture.w;
  h_ = picture.h;
  rgba_ = std::move(picture.rgba);
  return true;
}

bool Texture::loadPixels() const {
  if (tried_) return !rgba_.empty();
  return adoptPixels(decode(path_));
}

namespace {
std::map<std::string, std::weak_ptr<Texture>>& loadedTextures() {
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  return cache;
}
}  // namespace

TexturePtr loadTexture(const std::string& assetPath) {
  // A reference to the map's slot, so the assignment below fills a new entry or replaces an
  // expired one.
  auto& w = loadedTextures()[assetPath];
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

std::vector<TexturePtr> undecodedTextures() {
  std::vector<TexturePtr> out;
  for (const auto& [path, weak] : loadedTextures())
    if (auto t = weak.lock(); t && !t->decoded() && t->gpuGeneration < 0) out.push_back(std::move(t));
  return out;
}

std::vector<SpritePtr> loadSpriteFolder(const std::string& folder) {
  std::vector<SpritePtr> out;
  for (const auto& file : listAssetFolder(folder, [](const std::string& l) { log(l); }))
    out.push_back(loadSprite(file));
  return out;
}

}  // namespace eng
