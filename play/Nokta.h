#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: single cell; only handed out by a power-up, never drawn by chance.
class Nokta : public NesneTaban {
 public:
  Nokta();
  std::string Ad() const override { return "Nokta"; }
};

}  // namespace velnor
