#include "play/Z_Ters.h"

namespace velnor {

Z_Ters::Z_Ters() {
  Sans = 5;
  GorunenHal = Tablo({{
      0, 0, 0, 0,  // ....
      0, 1, 1, 0,  // .XX.
      1, 1, 0, 0,  // XX..
      0, 0, 0, 0,  // ....
  }});
  Haller.push_back(Tablo({{  // state 0
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 1, 1, 0,  // .XX.
      1, 1, 0, 0,  // XX..
  }}));
  Haller.push_back(Tablo({{  // state 1
      0, 0, 0, 0,  // ....
      0, 1, 0, 0,  // .X..
      0, 1, 1, 0,  // .XX.
      0, 0, 1, 0,  // ..X.
  }}));
}

}  // namespace velnor
