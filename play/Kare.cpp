#include "play/Kare.h"

namespace velnor {

Kare::Kare() {
  Sans = 2;
  GorunenHal = Tablo({{
      0, 0, 0, 0,  // ....
      0, 1, 1, 0,  // .XX.
      0, 1, 1, 0,  // .XX.
      0, 0, 0, 0,  // ....
  }});
  Haller.push_back(Tablo({{  // state 0
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 1, 1, 0,  // .XX.
      0, 1, 1, 0,  // .XX.
  }}));
}

}  // namespace velnor
