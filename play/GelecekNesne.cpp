/*
 * Shows the next piece by switching image widgets on and off. Oyun::NesneAl reaches the preview
 * through AktifGelecekNesne and calls Ayarla. Whichever of Ayarla and start comes first binds the
 * widgets, and dolu_ keeps that to once.
 */
#include "play/GelecekNesne.h"

#include "common/Sifirlama.h"
#include "engine/ui/Image.h"

namespace velnor {

eng::Ref<GelecekNesne> GelecekNesne::AktifGelecekNesne;

namespace {
const bool kSifirlamaKayitli = sifirlamaKaydet([] { GelecekNesne::AktifGelecekNesne.reset(); });
}  // namespace

void GelecekNesne::awake() { AktifGelecekNesne = this; }

void GelecekNesne::start() { KutulariDoldur(); }

void GelecekNesne::KutulariDoldur() {
  if (dolu_) return;
  dolu_ = true;
  NesneKutulari.Doldur(gameObject());
}

void GelecekNesne::Ayarla(const Sekil& Hal, eng::SpritePtr kaplama) {
  // The session fills the preview in its own set-up, which may come first.
  KutulariDoldur();
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (eng::GameObject* hucre = NesneKutulari.getNesne(i, j)) {
        if (auto* img = hucre->getComponent<eng::Image>()) img->sprite = kaplama;
        // Indices swap because the shape is [row][column] while the grid takes (column, row).
        hucre->setActive(Hal[static_cast<size_t>(j)][static_cast<size_t>(i)]);
      }
}

}  // namespace velnor
