/*
 * Folds 16 flat cells into a shape: index 9 lands in [2][1].
 */
#include "play/NesneTaban.h"

namespace velnor {

Sekil NesneTaban::Tablo(const std::array<uint8_t, 16>& hucreler) {
  Sekil s{};
  for (size_t i = 0; i < hucreler.size(); ++i) s[i / 4][i % 4] = hucreler[i] != 0;
  return s;
}

}  // namespace velnor
