#include "online/Bayrak.h"

#include "engine/core/ProcessReset.h"

namespace velnor {

// The flag pictures are drawn from the tools' code table, so the game compiles in that same
// table (target velnor_generated).
const std::array<std::string, Bayrak::KodSayisi> Bayrak::UlkeKodlari{
#include "bayrak_kodlari.inc"
};

std::vector<eng::SpritePtr> Bayrak::sprites;

namespace {

bool yuklendi = false;

const bool kSifirlamaKayitli = [] {
  eng::registerProcessResetHook([] {
    Bayrak::sprites.clear();
    yuklendi = false;
  });
  return true;
}();

}  // namespace

int Bayrak::KodSirasi(const std::string& UlkeKodu) {
  for (std::size_t i = 0; i < UlkeKodlari.size(); ++i)
    if (UlkeKodlari[i] == UlkeKodu) return static_cast<int>(i);
  return -1;
}

eng::SpritePtr Bayrak::getBayrak(const std::optional<std::string>& UlkeKodu) {
  // Loaded once, on the first lookup: the menu and the score list share the pictures.
  if (!yuklendi) {
    sprites = eng::loadSpriteFolder("zBayraklar");
    yuklendi = true;
  }
  if (!UlkeKodu) return nullptr;
  const int i = KodSirasi(*UlkeKodu);
  // A folder with fewer pictures than codes gives no picture rather than a bad index.
  if (i < 0 || static_cast<std::size_t>(i) >= sprites.size()) return nullptr;
  return sprites[static_cast<std::size_t>(i)];
}

}  // namespace velnor
