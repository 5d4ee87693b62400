#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace velnor {

// A fixed grid of scene-object references, En columns by Boy rows, addressed (column, row).
// It only refers to objects: it never creates or destroys them, and a cell whose object is
// gone reads as empty.
class Dizi2D {
 public:
  Dizi2D(int en, int boy);

  int En() const { return en_; }
  int Boy() const { return boy_; }

  // Rows and columns outside the grid throw std::out_of_range.
  void setNesne(int X, int Y, eng::GameObject* Nesne);
  eng::GameObject* getNesne(int X, int Y) const;
  // As getNesne, with the column wrapped round first (the board is a ring); rows never wrap.
  eng::GameObject* getNesne2(int X, int Y) const;

  // x mod n, always in 0 .. n-1 (-1 -> n-1, -16 -> 14 for n = 15).
  static int Sar(int x, int n);

 private:
  int en_, boy_;
  std::vector<std::vector<eng::Ref<eng::GameObject>>> Dizi;  // [row][column]
};

}  // namespace velnor
