#include "play/Nesne.h"

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "fx/Hareketlendirme.h"
#include "fx/Ses.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nokta.h"
#include "play/Oyun.h"
#include "play/PlayFieldReset.h"
#include "prefs/Tercihler.h"

namespace velnor {

eng::Ref<Nesne> Nesne::AktifNesne;
float Nesne::kalanZamanMax = 1.0f;

namespace {
// Speed steps are level - 1, capped at 25 (level 26 and above fall every 0.1 s).
constexpr int kHizSiniri = 650;
constexpr int kEnYuksekHizAdimi = 25;
constexpr float kHizliAdim = 0.01f;
constexpr float kAdimSuresi = 0.25f;
constexpr float kHizliAdimSuresi = 0.005f;

int odakX() {
  Map* m = Map::AktifMap.get();
  return m ? m->OdakX : 0;
}
int boardBoy() {
  Map* m = Map::AktifMap.get();
  return m ? m->Kutular.Boy() : 18;
}
}  // namespace

void Nesne::awake() {
  ensurePlayFieldResetHook();
  kalanZaman = kalanZamanMax;
  NesneKutulari = Dizi2D(4, 4);
  hiz = 1.0f;
  AktifNesne = this;
}

void Nesne::start() {
  Oyun* oyun = Oyun::AktifOyun.get();
  const int n = oyun ? oyun->YokEdilenCubukSayisi() : 0;
  const int L = n < kHizSiniri ? n / Tercihler::SeviyeIcinGerekliCubuk : kEnYuksekHizAdimi;
  hiz = kalanZaman = static_cast<float>(L) * -0.9f / 25.0f + 1.0f;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const int k = i + 4 * j;
      NesneKutulari.setNesne(i, j, k < gameObject().childCount() ? &gameObject().child(k) : nullptr);
    }
  Yukseklik = 0;
  if (oyun) secilenNesneTuru = oyun->NesneAl(nullptr);
  secilenHal = -1;
  Degis();
}

void Nesne::update() {
  if (HizliIndir) hiz = kHizliAdim;
  kalanZaman -= eng::deltaTime();
  if (kalanZaman <= 0.0f) {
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
  const glm::vec3 hedef(0.0f, static_cast<float>(boardBoy() - Yukseklik - 4), 0.0f);
  startRoutine(Hareketlendirme::Hareket(gameObject(), transform().position(), hedef, t, false, false));
  IzdisumAyarla();
}

bool Nesne::BirakKontrol() const {
  Oyun* oyun = Oyun::AktifOyun.get();
  return oyun && oyun->CarpmaKontrol(NesneKutulari, odakX(), Yukseklik + 1);
}

void Nesne::Birak(bool /*hizliIndir*/) {
  Map* map = Map::AktifMap.get();
  if (!map || !Hazir()) return;
  const bool nokta = dynamic_cast<const Nokta*>(secilenNesneTuru.get()) != nullptr;
  const Sekil hal = SuAnkiHal();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (!hal[static_cast<size_t>(j)][static_cast<size_t>(i)]) continue;
      eng::GameObject* kutu = NesneKutulari.getNesne(i, j);
      if (!kutu) continue;
      kutu->transform().setParent(&map->transform(), true);
      if (nokta) kutu->name = "NOKTA";
      map->setKutu(i, j + Yukseklik, *kutu);
    }
  eng::destroy(gameObject());
  map->startRoutine(map->YokEtBekle(false));
  if (Oyun* oyun = Oyun::AktifOyun.get()) oyun->YeniNesne();
}

void Nesne::Degis() {
  if (!Hazir()) return;
  const int onceki = secilenHal;
  secilenHal += 1;
  if (secilenHal >= static_cast<int>(secilenNesneTuru->Haller.size())) secilenHal = 0;
  HaliKutularaYansit();
  Oyun* oyun = Oyun::AktifOyun.get();
  if (oyun && oyun->CarpmaKontrol(NesneKutulari, odakX(), Yukseklik)) {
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
}

void Nesne::HaliKutularaYansit() {
  const Sekil hal = SuAnkiHal();
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (eng::GameObject* kutu = NesneKutulari.getNesne(i, j))
        if (auto* r = kutu->getComponent<eng::MeshRenderer>()) r->enabled = hal[static_cast<size_t>(j)][static_cast<size_t>(i)];
}

void Nesne::IzdisumAyarla() {
  if (!Hazir()) return;
  if (Izdisum* iz = Izdisum::AktifIzdisum.get()) iz->Ayarla(SuAnkiHal(), Yukseklik, Kaplama, HizliIndir);
}

}  // namespace velnor
