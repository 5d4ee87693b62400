#include "play/Izdisum.h"

#include "common/Sifirlama.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "play/Map.h"
#include "play/Oyun.h"

namespace velnor {

eng::Ref<Izdisum> Izdisum::AktifIzdisum;

namespace {
const bool kSifirlamaKayitli = sifirlamaKaydet([] { Izdisum::AktifIzdisum.reset(); });
}  // namespace

void Izdisum::awake() { AktifIzdisum = this; }

void Izdisum::start() { KutulariDoldur(); }

void Izdisum::KutulariDoldur() {
  if (dolu_) return;
  dolu_ = true;
  NesneKutulari.Doldur(gameObject());
}

void Izdisum::Ayarla(const Sekil& Hal, int Yukseklik, eng::TexturePtr kaplama, bool HizliIndir) {
  // The piece may set itself up before this ghost's own first frame.
  KutulariDoldur();
  NesneKutulari.HerBilesen<eng::MeshRenderer>([&](eng::MeshRenderer& r, int i, int j) {
    r.enabled = Hal[static_cast<size_t>(j)][static_cast<size_t>(i)] && !HizliIndir;
    r.material.mainTexture = kaplama;
  });
  // During a fast drop every box is hidden, so no height would collide: the ghost stays put.
  Oyun* oyun = Oyun::AktifOyun.get();
  if (HizliIndir || !oyun) return;
  const int boy = Map::AktifBoy();
  const int odak = Map::AktifOdakX();
  for (int y = Yukseklik; y < boy; ++y)
    if (oyun->CarpmaKontrol(NesneKutulari, odak, y)) {
      // Where the piece stands at height y - 1, a little nearer the camera.
      transform().setPosition({0.0f, static_cast<float>(boy - y - 3), 0.1f});
      return;
    }
}

void Izdisum::update() {
  const float dt = eng::deltaTime();
  if (SaydamlikYukselt) {
    Alpha += dt;
    if (Alpha >= 0.5f) SaydamlikYukselt = false;
  } else {
    Alpha -= dt;
    if (Alpha <= 0.1f) SaydamlikYukselt = true;
  }
  NesneKutulari.HerBilesen<eng::MeshRenderer>([&](eng::MeshRenderer& r, int, int) {
    if (r.enabled) r.material.color = glm::vec4(1.0f, 1.0f, 1.0f, Alpha);
  });
}

}  // namespace velnor
