#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: L.
class L : public NesneTaban {
 public:
  L();
  std::string Ad() const override { return "L"; }
};

}  // namespace velnor
