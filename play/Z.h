#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: Z.
class Z : public NesneTaban {
 public:
  Z();
  std::string Ad() const override { return "Z"; }
};

}  // namespace velnor
