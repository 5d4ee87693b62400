#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "play/Dizi2D.h"
#include "play/NesneTaban.h"

namespace velnor {

// The next-piece preview: 16 image widgets (child k is column k % 4, row k / 4), the cells
// of the next kind's preview shape shown in the sprite of its texture.
class GelecekNesne : public eng::ComponentOf<GelecekNesne> {
 public:
  Dizi2D NesneKutulari{4, 4};
  static eng::Ref<GelecekNesne> AktifGelecekNesne;

  void Ayarla(const Sekil& Hal, eng::SpritePtr kaplama);

  void awake() override;
  void start() override;

 private:
  void KutulariDoldur();
  bool dolu_ = false;
};

}  // namespace velnor
