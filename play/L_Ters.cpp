#include "play/L_Ters.h"

namespace velnor {

L_Ters::L_Ters() {
  Sans = 5;
  GorunenHal = Tablo({{
      0, 0, 0, 0,  // ....
      1, 1, 1, 0,  // XXX.
      1, 0, 0, 0,  // X...
      0, 0, 0, 0,  // ....
  }});
  Haller.push_back(Tablo({{  // state 0
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      1, 1, 1, 0,  // XXX.
      1, 0, 0, 0,  // X...
  }}));
  Haller.push_back(Tablo({{  // state 1
      0, 0, 0, 0,  // ....
      0, 1, 0, 0,  // .X..
      0, 1, 0, 0,  // .X..
      0, 1, 1, 0,  // .XX.
  }}));
  Haller.push_back(Tablo({{  // state 2, resting on row 3 like every state
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 0, 1, 0,  // ..X.
      1, 1, 1, 0,  // XXX.
  }}));
  Haller.push_back(Tablo({{  // state 3
      0, 0, 0, 0,  // ....
      1, 1, 0, 0,  // XX..
      0, 1, 0, 0,  // .X..
      0, 1, 0, 0,  // .X..
  }}));
}

}  // namespace velnor
