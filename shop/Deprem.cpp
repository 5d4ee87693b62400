#include "shop/Deprem.h"

#include "fx/Ses.h"
#include "play/Map.h"
#include "play/Oyun.h"

namespace velnor {

bool Deprem::Odendi() {
  Oyun::oyunDuraklat = true;
  return true;
}

void Deprem::Etki() {
  Oyun::BeklemeyiIndir();
  Ses::Temizle();
  if (Map* map = Map::AktifMap.get()) {
    // Storage cells, column by column: no wrap-around is needed. Rows are settled from the
    // bottom up, so each box falls onto what is already settled below it and every column
    // keeps its boxes in their top-to-bottom order.
    Dizi2D& k = map->Kutular;
    const int alt = k.Boy() - 1;
    for (int a = alt - 1; a >= 0; --a)
      for (int c = 0; c < k.En(); ++c) {
        eng::GameObject* kutu = k.getNesne(c, a);
        if (!kutu) continue;
        for (int y = alt; y > a; --y)
          if (!k.getNesne(c, y)) {
            k.setNesne(c, y, kutu);
            k.setNesne(c, a, nullptr);
            break;
          }
      }
    map->Sirala();
    map->YokEt(false);
  }
  YeniParca(nullptr);
}

}  // namespace velnor
