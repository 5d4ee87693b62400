#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AssetFolder.h"

namespace eng {

// A file's picture decoded to RGBA8 (top row first); empty when the file could not be read.
struct DecodedPicture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// A picture from the asset folder. Pixels are read lazily (the headless backend never
// needs them); once the GPU has its copy a file's pixels are let go (loadPixels reads the
// file again after a context loss), while a picture made in memory keeps them.
class Texture {
 public:
  explicit Texture(std::string assetPath) : path_(std::move(assetPath)) {}
  // A texture made from pixels in memory (RGBA8, top row first).
  Texture(std::string name, int w, int h, std::vector<uint8_t> rgba);

  const std::string& path() const { return path_; }
  // File name without folder and extension.
  std::string name() const;
  // Decodes the file under the asset root when not done yet; false when it can't be read.
  bool loadPixels() const;
  // Reads and decodes the picture at `assetPath`; touches no texture and logs nothing, so any
  // thread may call it.
  static DecodedPicture decode(const std::string& assetPath);
  // Takes pixels decoded elsewhere as loadPixels would have read them (an unreadable file is
  // logged here); ignored when this texture's pixels were already read.
  bool adoptPixels(DecodedPicture picture) const;
  // Whether loadPixels has run since the last dropPixels (the pixels are there, or the file
  // could not be read).
  bool decoded() const { return tried_; }
  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint8_t>& pixels() const { return rgba_; }  // RGBA8, top row first
  // Frees the decoded pixels of a file's picture (its size stays known); no-op for one
  // made in memory.
  void dropPixels() const;

  // Backend-owned GPU handle; 0 when not uploaded.
  mutable unsigned gpuHandle = 0;
  mutable int gpuGeneration = -1;

 private:
  std::string path_;
  bool fromFile_ = true;
  mutable bool tried_ = false;
  mutable int w_ = 0, h_ = 0;
  mutable std::vector<uint8_t> rgba_;
};

using TexturePtr = std::shared_ptr<Texture>;

// A sprite is a whole texture here.
struct Sprite {
  TexturePtr texture;
  std::string name() const { return texture ? texture->name() : std::string(); }
};
using SpritePtr = std::shared_ptr<Sprite>;

// Shared, cached by path: loading the same asset twice gives the same texture.
TexturePtr loadTexture(const std::string& assetPath);
SpritePtr loadSprite(const std::string& assetPath);
// Every picture of an asset folder, in the order of its manifest.
std::vector<SpritePtr> loadSpriteFolder(const std::string& folder);
// The loaded file pictures never decoded nor uploaded yet, in the order of their paths.
std::vector<TexturePtr> undecodedTextures();

}  // namespace eng
