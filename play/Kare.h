#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: square.
class Kare : public NesneTaban {
 public:
  Kare();
  std::string Ad() const override { return "Kare"; }
};

}  // namespace velnor
