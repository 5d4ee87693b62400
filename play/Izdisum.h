#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "play/Dizi2D.h"
#include "play/NesneTaban.h"

namespace velnor {

// The ghost: a see-through copy of the piece's current state standing where the piece would
// land, pulsing in opacity. It stays in front like the piece; only its world position is set.
class Izdisum : public eng::ComponentOf<Izdisum> {
 public:
  Dizi2D NesneKutulari{4, 4};  // child k is column k % 4, row k / 4
  static eng::Ref<Izdisum> AktifIzdisum;
  float Alpha = 0.0f;
  bool SaydamlikYukselt = false;

  void Ayarla(const Sekil& Hal, int Yukseklik, eng::TexturePtr kaplama, bool HizliIndir);

  void awake() override;
  void start() override;
  void update() override;

 private:
  void KutulariDoldur();
  bool dolu_ = false;
};

}  // namespace velnor
