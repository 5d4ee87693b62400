#pragma once
#include "play/NesneTaban.h"

namespace velnor {

// Piece kind: T.
class T : public NesneTaban {
 public:
  T();
  std::string Ad() const override { return "T"; }
};

}  // namespace velnor
