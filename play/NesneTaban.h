#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velnor {

// A 4x4 shape indexed [row][column]; row 0 is the top. True = filled.
using Sekil = std::array<std::array<bool, 4>, 4>;

// A kind of falling piece: its weight in the random draw, the shape the preview shows and
// the rotation states in the order rotation steps through them. A kind never changes after
// construction; every construction makes its own grids.
class NesneTaban {
 public:
  virtual ~NesneTaban() = default;

  uint8_t Sans = 1;
  Sekil GorunenHal{};
  std::vector<Sekil> Haller;

  // The kind's class name, for logs and the state dump.
  virtual std::string Ad() const = 0;

 protected:
  // 16 cells row by row from row 0, each row from column 0 to 3, 1 = filled.
  static Sekil Tablo(const std::array<uint8_t, 16>& hucreler);
};

}  // namespace velnor
