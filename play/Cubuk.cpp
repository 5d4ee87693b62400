#include "play/Cubuk.h"

namespace velnor {

Cubuk::Cubuk() {
  GorunenHal = Tablo({{
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      1, 1, 1, 1,  // XXXX
      0, 0, 0, 0,  // ....
  }});
  Haller.push_back(Tablo({{  // state 0
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      1, 1, 1, 1,  // XXXX
  }}));
  Haller.push_back(Tablo({{  // state 1
      0, 1, 0, 0,  // .X..
      0, 1, 0, 0,  // .X..
      0, 1, 0, 0,  // .X..
      0, 1, 0, 0,  // .X..
  }}));
}

}  // namespace velnor
