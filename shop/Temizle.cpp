#include "shop/Temizle.h"

#include "fx/Ses.h"
#include "play/Map.h"

namespace velnor {

void Temizle::Etki() {
  Ses::Temizle();
  if (Map* map = Map::AktifMap.get()) {
    // A "NOKTA" box takes its row with it in the clearing pass, which then scores nothing.
    Dizi2D& k = map->Kutular;
    for (int r = 0; r < k.Boy(); ++r)
      for (int c = 0; c < k.En(); ++c)
        if (eng::GameObject* kutu = k.getNesne(c, r)) kutu->name = "NOKTA";
    map->YokEt(false);
  }
  YeniParca(nullptr);
}

}  // namespace velnor
