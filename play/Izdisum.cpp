#include "play/Izdisum.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "play/Map.h"
#include "play/Oyun.h"
#include "play/PlayFieldReset.h"

namespace velnor {

eng::Ref<Izdisum> Izdisum::AktifIzdisum;

void Izdisum::awake() {
  ensurePlayFieldResetHook();
  AktifIzdisum = this;
}

void Izdisum::start() { KutulariDoldur(); }

void Izdisum::KutulariDoldur() {
  if (dolu_) return;
  dolu_ = true;
  for (int k = 0; k < 16 && k < gameObject().childCount(); ++k) NesneKutulari.setNesne(k % 4, k / 4, &gameObject().child(k));
}

void Izdisum::Ayarla(const Sekil& Hal, int Yukseklik, eng::TexturePtr kaplama, bool HizliIndir) {
  // The piece may set itself up before this ghost's own first frame.
  KutulariDoldur();
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (eng::GameObject* kutu = NesneKutulari.getNesne(i, j))
        if (auto* r = kutu->getComponent<eng::MeshRenderer>()) {
          r->enabled = Hal[static_cast<size_t>(j)][static_cast<size_t>(i)] && !HizliIndir;
          r->material.mainTexture = kaplama;
        }
  Oyun* oyun = Oyun::AktifOyun.get();
  Map* map = Map::AktifMap.get();
  if (!oyun) return;
  const int boy = map ? map->Kutular.Boy() : 18;
  const int odak = map ? map->OdakX : 0;
  for (int y = Yukseklik; y < boy; ++y)
    if (oyun->CarpmaKontrol(NesneKutulari, odak, y)) {
      // Where the piece stands at height y - 1, a little nearer the camera.
      transform().setPosition({0.0f, static_cast<float>(boy - y - 3), 0.1f});
      return;
    }
  // Nothing visible (a fast drop is under way): the ghost stays where it is.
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
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (eng::GameObject* kutu = NesneKutulari.getNesne(i, j))
        if (auto* r = kutu->getComponent<eng::MeshRenderer>())
          if (r->enabled) r->material.color = glm::vec4(1.0f, 1.0f, 1.0f, Alpha);
}

}  // namespace velnor
