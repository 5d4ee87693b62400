#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: straight, four in a line.
class Cubuk : public NesneTaban {
 public:
  Cubuk();
  std::string Ad() const override { return "Cubuk"; }
};

}  // namespace velnor
