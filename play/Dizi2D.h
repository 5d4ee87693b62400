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

  // Fills the grid from the holder's children, row by row: child k goes to column k % En,
  // row k / En; cells without a child are emptied.
  void Doldur(const eng::GameObject& sahip);
  // Calls f(component, X, Y) for the T of every cell's object that has one, row by row.
  template <class T, class F>
  void HerBilesen(F&& f) const {
    for (int y = 0; y < boy_; ++y)
      for (int x = 0; x < en_; ++x)
        if (eng::GameObject* go = getNesne(x, y))
          if (T* t = go->getComponent<T>()) f(*t, x, y);
  }

  // x mod n, always in 0 .. n-1 (-1 -> n-1, -16 -> 14 for n = 15).
  static int Sar(int x, int n);

 private:
  int en_, boy_;
  std::vector<std::vector<eng::Ref<eng::GameObject>>> Dizi;  // [row][column]
};

}  // namespace velnor
