#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: mirrored Z.
class Z_Ters : public NesneTaban {
 public:
  Z_Ters();
  std::string Ad() const override { return "Z_Ters"; }
};

}  // namespace velnor
