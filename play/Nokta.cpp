/*
 * Builds the single-cell kind; with one state, filled at row 3, column 1, rotation leaves it
 * unchanged.
 */
#include "play/Nokta.h"

namespace velnor {

Nokta::Nokta() {
  GorunenHal = Tablo({{
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 1, 0, 0,  // .X..
      0, 0, 0, 0,  // ....
  }});
  Haller.push_back(Tablo({{  // state 0
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 0, 0, 0,  // ....
      0, 1, 0, 0,  // .X..
  }}));
}

}  // namespace velnor
