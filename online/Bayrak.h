#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace velnor {

// Country code -> flag picture. Entry i of the code table goes with picture i of the asset
// folder "zBayraklar"; the pictures are loaded on the first lookup and kept.
class Bayrak {
 public:
  static constexpr std::size_t KodSayisi = 247;
  // Not alphabetical and not ISO 3166-1 complete: the board's servers send these codes.
  static const std::array<std::string, KodSayisi> UlkeKodlari;
  static std::vector<eng::SpritePtr> sprites;

  // The flag of `UlkeKodu` (exact match: case matters, no trimming), or null when the code
  // is absent, unknown or has no picture.
  static eng::SpritePtr getBayrak(const std::optional<std::string>& UlkeKodu);
  static eng::SpritePtr getBayrak(const std::string& UlkeKodu) {
    return getBayrak(std::optional<std::string>(UlkeKodu));
  }
  static eng::SpritePtr getBayrak(const char* UlkeKodu) {
    return UlkeKodu ? getBayrak(std::string(UlkeKodu)) : getBayrak(std::optional<std::string>());
  }

  // Index of the code in the table, or -1.
  static int KodSirasi(const std::string& UlkeKodu);
};

}  // namespace velnor
