/*
 * Keeps a grid of object references stored row by row, so Y picks the row before X. An index
 * outside the grid throws through at(), but getNesne2 wraps X first.
 */
#include "play/Dizi2D.h"

namespace velnor {

Dizi2D::Dizi2D(int en, int boy)
    : en_(en), boy_(boy), Dizi(static_cast<size_t>(boy), std::vector<eng::Ref<eng::GameObject>>(static_cast<size_t>(en))) {}

void Dizi2D::setNesne(int X, int Y, eng::GameObject* Nesne) {
  Dizi.at(static_cast<size_t>(Y)).at(static_cast<size_t>(X)) = eng::Ref<eng::GameObject>(Nesne);
}

eng::GameObject* Dizi2D::getNesne(int X, int Y) const {
  return Dizi.at(static_cast<size_t>(Y)).at(static_cast<size_t>(X)).get();
}

eng::GameObject* Dizi2D::getNesne2(int X, int Y) const { return getNesne(Sar(X, en_), Y); }

void Dizi2D::Doldur(const eng::GameObject& sahip) {
  // With width 10, child 12 lands at X 2, Y 1; cells beyond the last child become null.
  for (int k = 0; k < en_ * boy_; ++k) setNesne(k % en_, k / en_, k < sahip.childCount() ? &sahip.child(k) : nullptr);
}

// C++ remainders keep the sign: for n = 10, -1 gives 9 and 10 gives 0.
int Dizi2D::Sar(int x, int n) {
  int m = x % n;
  return m < 0 ? m + n : m;
}

}  // namespace velnor
