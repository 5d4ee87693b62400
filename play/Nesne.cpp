/*
 * Drives the falling piece from its first state to its hand-over to the ring. A countdown in
 * update leads to Ilerle, which moves the piece one row down or, when the row below is blocked,
 * ends its fall. The piece's 4 x 4 grid of boxes carries the current state as shown and hidden
 * renderers, and those boxes are what the collision test receives. Sideways movement comes from
 * the ring's focus column, so checks here read Map's focus rather than a column of the piece.
 */
#include "play/Nesne.h"

#include <algorithm>

#include "common/Sifirlama.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "fx/Hareketlendirme.h"
#include "fx/Ses.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nokta.h"
#include "play/Oyun.h"
#include "prefs/Istatistikler.h"

namespace velnor {

eng::Ref<Nesne> Nesne::AktifNesne;
float Nesne::kalanZamanMax = 1.0f;

namespace {
// Speed steps are level - 1, capped at 25 (level 26 and above fall every 0.1 s).
constexpr int kEnYuksekHizAdimi = 25;
constexpr float kHizliAdim = 0.01f;
constexpr float kAdimSuresi = 0.25f;
constexpr float kHizliAdimSuresi = 0.005f;

const bool kSifirlamaKayitli = sifirlamaKaydet([] {
  Nesne::AktifNesne.reset();
  Nesne::kalanZamanMax = 1.0f;
});
}  // namespace

void Nesne::awake() {
  kalanZaman = kalanZamanMax;
  NesneKutulari = Dizi2D(4, 4);
  hiz = 1.0f;
  AktifNesne = this;
}

void Nesne::start() {
  Oyun* oyun = Oyun::AktifOyun.get();
  const int L = oyun ? std::min(oyun->Seviye() - 1, kEnYuksekHizAdimi) : 0;
  // Linear from 1 s a row at level 1 to 0.1 s at level 26: level 6 gives L = 5 and 1 - 0.18 = 0.82
  // s.
  hiz = kalanZaman = static_cast<float>(L) * -0.9f / 25.0f + 1.0f;
  NesneKutulari.Doldur(gameObject());
  Yukseklik = 0;
  if (oyun) secilenNesneTuru = oyun->NesneAl(nullptr);
  // The single box is only ever bought: it glows gold, unlike every box that falls by itself,
  // and keeps the look on the board until it takes its row.
  if (dynamic_cast<const Nokta*>(secilenNesneTuru.get()))
    for (int i = 0; i < transform().childCount(); ++i)
      if (auto* r = transform().child(i).gameObject().getComponent<eng::MeshRenderer>()) {
        r->material.color = kNoktaRengi;
        r->material.emission = kNoktaIsiltisi;
      }
  // Degis steps forward before it applies a state, so -1 makes state 0 the first.
  secilenHal = -1;
  Degis();
}

void Nesne::update() {
  // A fast drop asked for in this frame (by a button or a control that ran first) takes its
  // first step in the next frame, wherever the request came from.
  if (indirKaresi_ == eng::engine().frameCount()) return;
  if (HizliIndir) hiz = kHizliAdim;
  kalanZaman -= eng::deltaTime();
  if (kalanZaman <= 0.0f) {
    // Rearmed before the step, because Ilerle may replace it with the pause after a fast drop.
    kalanZaman = hiz;
    Ilerle();
  }
}

bool Nesne::Hazir() const { return secilenNesneTuru && !secilenNesneTuru->Haller.empty() && !gameObject().destroyed(); }

Sekil Nesne::SuAnkiHal() const {
  if (!secilenNesneTuru || secilenHal < 0 || secilenHal >= static_cast<int>(secilenNesneTuru->Haller.size())) return Sekil{};
  return secilenNesneTuru->Haller[static_cast<size_t>(secilenHal)];
}

void Nesne::Ilerle() {
  if (!Hazir()) return;
  Oyun* oyun = Oyun::AktifOyun.get();
  if (oyun && oyun->Duraklat()) return;
  if (BirakKontrol()) {
    if (HizliIndir) {
      HizliIndir = false;
      // Landing from a fast drop does not lock yet: the piece can still be turned until this time
      // runs out, and the next step locks it if it is still blocked.
      kalanZaman = hizliInmeSonrasiKalanZaman;
      Ses::Indir();
      return;
    }
    Birak(false);
    return;
  }
  float t = kAdimSuresi;
  if (HizliIndir) {
    if (oyun) oyun->Puan(oyun->Puan() + 1);
    t = kHizliAdimSuresi;
  }
  Yukseklik += 1;
  // The height of the board row under grid row 3: at Yukseklik 5 that is row 8, and 18 - 5 - 4 = 9
  // = 17 - 8.
  const glm::vec3 hedef(0.0f, static_cast<float>(Map::AktifBoy() - Yukseklik - 4), 0.0f);
  startRoutine(Hareketlendirme::Hareket(gameObject(), transform().position(), hedef, t, false, false));
  IzdisumAyarla();
}

bool Nesne::BirakKontrol() const {
  Oyun* oyun = Oyun::AktifOyun.get();
  return oyun && oyun->CarpmaKontrol(NesneKutulari, Map::AktifOdakX(), Yukseklik + 1);
}

void Nesne::Birak(bool /*hizliIndir*/) {
  Map* map = Map::AktifMap.get();
  if (!map || !Hazir()) return;
  const bool nokta = dynamic_cast<const Nokta*>(secilenNesneTuru.get()) != nullptr;
  // Counted first: the piece that ends the game was placed too.
  Istatistikler::ParcaKondu();
  const Sekil hal = SuAnkiHal();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (!hal[static_cast<size_t>(j)][static_cast<size_t>(i)]) continue;
      eng::GameObject* kutu = NesneKutulari.getNesne(i, j);
      if (!kutu) continue;
      // Moved to the ring before the piece is destroyed, and before setKutu, whose layout sets
      // angles local to the ring.
      kutu->transform().setParent(&map->transform(), true);
      // The clearing pass removes a row holding this name even when the row has gaps.
      if (nokta) kutu->name = "NOKTA";
      map->setKutu(i, j + Yukseklik, *kutu);
    }
  eng::destroy(gameObject());
  map->YokEt(false);
  if (Oyun* oyun = Oyun::AktifOyun.get()) oyun->YeniNesne();
}

void Nesne::Degis() {
  if (!Hazir()) return;
  const int onceki = secilenHal;
  secilenHal += 1;
  if (secilenHal >= static_cast<int>(secilenNesneTuru->Haller.size())) secilenHal = 0;
  // Shown before the test, which reads the boxes; a refused turn puts the old state back.
  HaliKutularaYansit();
  Oyun* oyun = Oyun::AktifOyun.get();
  if (oyun && oyun->CarpmaKontrol(NesneKutulari, Map::AktifOdakX(), Yukseklik)) {
    secilenHal = onceki;
    HaliKutularaYansit();
    Ses::Olmadi();
  } else {
    Ses::Donder();
  }
  IzdisumAyarla();
}

void Nesne::Indir() {
  if (!Hazir() || HizliIndir) return;
  Ses::Hizli();
  HizliIndir = true;
  kalanZaman = 0.0f;
  indirKaresi_ = eng::engine().frameCount();
}

void Nesne::HaliKutularaYansit() {
  const Sekil hal = SuAnkiHal();
  NesneKutulari.HerBilesen<eng::MeshRenderer>(
      [&](eng::MeshRenderer& r, int i, int j) { r.enabled = hal[static_cast<size_t>(j)][static_cast<size_t>(i)]; });
}

void Nesne::IzdisumAyarla() {
  if (!Hazir()) return;
  if (Izdisum* iz = Izdisum::AktifIzdisum.get()) iz->Ayarla(SuAnkiHal(), Yukseklik, Kaplama, HizliIndir);
}

}  // namespace velnor
