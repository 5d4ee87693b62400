#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: mirrored L.
class L_Ters : public NesneTaban {
 public:
  L_Ters();
  std::string Ad() const override { return "L_Ters"; }
};

}  // namespace velnor
