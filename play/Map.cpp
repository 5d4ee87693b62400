#include "play/Map.h"

#include <algorithm>

#include "common/Mesaj.h"
#include "common/Sifirlama.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "fx/Donder.h"
#include "fx/Hareketlendirme.h"
#include "fx/Ses.h"
#include "fx/Vibrator.h"
#include "fx/YokEt.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Istatistikler.h"
#include "prefs/Tercihler.h"

namespace velnor {

eng::Ref<Map> Map::AktifMap;

namespace {
const bool kSifirlamaKayitli = sifirlamaKaydet([] { Map::AktifMap.reset(); });

constexpr float kKutuKaymaSuresi = 0.2f;
constexpr float kDonusSuresi = 0.1f;

}  // namespace

// Holds the game for a clearing pass and lowers the hold when the pass ends, however it
// ends (finished, or dropped with its board when the scene goes). Two passes may run at once
// (the earthquake starts one): the game stays held until the last of them is over.
struct BeklemeIndirici {
  eng::Ref<Map> map;  // may go before the routine does, with the scene
  explicit BeklemeIndirici(Map& m) : map(&m) {
    ++m.temizlemeGecisleri_;
    Oyun::oyunDuraklat = true;
  }
  ~BeklemeIndirici() {
    Map* m = map.get();
    // An earthquake paid for and still to come keeps the game held.
    if (!m || --m->temizlemeGecisleri_ == 0)
      if (Oyun::bekleyenEtkiler <= 0) Oyun::oyunDuraklat = false;
  }
  BeklemeIndirici(const BeklemeIndirici&) = delete;
  BeklemeIndirici& operator=(const BeklemeIndirici&) = delete;
};

void Map::awake() { AktifMap = this; }

int Map::AktifBoy() {
  Map* m = AktifMap.get();
  return m ? m->Kutular.Boy() : kSatirSayisi;
}

int Map::AktifOdakX() {
  Map* m = AktifMap.get();
  return m ? m->OdakX : 0;
}

bool Map::TemizlemeSuruyor() {
  Map* m = AktifMap.get();
  return m && m->temizlemeGecisleri_ > 0;
}

bool Map::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"HareketBitti", &Map::HareketBitti}, {"SkorGoster", &Map::SkorGoster}});
}

eng::GameObject* Map::getKutu(int X, int Y) const { return Kutular.getNesne2(X + OdakX, Y); }

void Map::setKutu(int X, int Y, eng::GameObject& Kutu) {
  Kutular.setNesne(Dizi2D::Sar(X + OdakX, Kutular.En()), Y, &Kutu);
  Sirala();
  if (Y <= 3) OyunBitti();
}

void Map::Sirala() {
  for (int r = 0; r < Kutular.Boy(); ++r)
    for (int c = 0; c < Kutular.En(); ++c) {
      eng::GameObject* kutu = Kutular.getNesne(c, r);
      if (!kutu) continue;
      auto& t = kutu->transform();
      t.setLocalEulerAngles({270.0f, -kKolonAcisi * static_cast<float>(c), 0.0f});
      const float h = static_cast<float>(Kutular.Boy() - 1 - r);
      const glm::vec3 lp = t.localPosition();
      // The board stands at the origin and turns only about the vertical axis, so a point on
      // the axis has the same local and world coordinates: the glide may run in world space.
      if (lp.y != h)
        startRoutine(Hareketlendirme::Hareket(*kutu, lp, glm::vec3(0.0f, h, 0.0f), kKutuKaymaSuresi, false, false));
    }
}

void Map::Kaydir(ParmakKaydirmaYonu Yon) {
  if (Kaydiriliyor) return;
  // The game is over: the last piece takes no commands, and neither does the ring.
  if (Oyun* oyun = Oyun::AktifOyun.get(); oyun && oyun->OyunBitti) return;
  if (Tercihler::TersMi() == TersKontrol::Ters) {
    if (Yon == ParmakKaydirmaYonu::Sol)
      Yon = ParmakKaydirmaYonu::Sag;
    else if (Yon == ParmakKaydirmaYonu::Sag)
      Yon = ParmakKaydirmaYonu::Sol;
  }
  // The ornament follows the request even when the turn is refused below.
  if (eng::GameObject* z = Zirve.get())
    if (auto* d = z->getComponent<Donder>())
      d->AciFarki = Yon == ParmakKaydirmaYonu::Sag ? glm::vec3(0.0f, -30.0f, 0.0f) : glm::vec3(0.0f, 30.0f, 0.0f);
  const int d = Yon == ParmakKaydirmaYonu::Sag ? -1 : 1;

  Nesne* nesne = Nesne::AktifNesne.get();
  if (nesne && nesne->gameObject().destroyed()) nesne = nullptr;  // a locked piece is not in the way
  Oyun* oyun = Oyun::AktifOyun.get();
  if (nesne && oyun && oyun->CarpmaKontrol(nesne->NesneKutulari, OdakX + d, nesne->Yukseklik)) {
    Ses::Olmadi();
    return;
  }
  OdakX += d;
  if (nesne) nesne->IzdisumAyarla();
  Kaydiriliyor = true;
  const glm::vec3 aci = transform().eulerAngles();
  startRoutine(Hareketlendirme::AciDegistir(gameObject(), aci, aci + glm::vec3(0.0f, kKolonAcisi * static_cast<float>(d), 0.0f),
                                            kDonusSuresi));
  Ses::Kaydir(0.0f);
}

void Map::HareketBitti() { Kaydiriliyor = false; }

void Map::YokEt(bool hizliIndir) { startRoutine(YokEtBekle(hizliIndir)); }

eng::Routine Map::YokEtBekle(bool /*hizliIndir*/) {
  startRoutine(mapHareket());
  BeklemeIndirici indirici(*this);
  // The count is the pass's own: a pass started while another waits scores its own rows.
  int yokEdilecekSatirSayisi = 0;
  bool nokta = false;
  int y = 0;
  while (y < Kutular.Boy()) {
    bool sil = false, bosVar = false;
    for (int c = 0; c < Kutular.En(); ++c) {
      eng::GameObject* kutu = Kutular.getNesne(c, y);
      if (kutu && kutu->name == "NOKTA") {
        nokta = true;
        sil = true;
        break;
      }
      if (!kutu) bosVar = true;
    }
    if (!sil && !bosVar) sil = true;
    if (sil) {
      const int n = ++yokEdilecekSatirSayisi;
      SatiriYokEt(y);
      Ses::YokEt(1.0f + 0.1f * static_cast<float>(n));
      Vibrator::Vibrate(50);
      Sirala();
      // From the eighth row on this is zero or less: the pass goes on next frame.
      co_await eng::waitSeconds(0.2f - 0.025f * static_cast<float>(n));
    }
    // After a removal row y holds the former row y - 1, which was examined already.
    y += 1;
  }
  const int n = yokEdilecekSatirSayisi;
  if (n > 0 && !nokta) {
    if (Oyun* oyun = Oyun::AktifOyun.get()) {
      // More than four rows at once (only after the earthquake has compacted the board)
      // score with the four-row multiplier and pay the four-row coins.
      const int carpan = YokEtmeCarpani[static_cast<size_t>(std::min(n, 4) - 1)];
      oyun->Puan(oyun->Puan() + carpan * 10 + oyun->Seviye() * n);
      const int para = n == 2 ? 1 : n == 3 ? 2 : n >= 4 ? 4 : 0;
      if (para > 0) Tercihler::Para(Tercihler::Para() + para);
      Istatistikler::SatirlarSilindi(n);
      Istatistikler::ParaKazanildi(para);
      oyun->YokEdilenCubukSayisi(oyun->YokEdilenCubukSayisi() + n);
    }
  }
}

eng::Routine Map::mapHareket() {
  Vibrator::Vibrate(100);
  eng::Camera* kamera = eng::Camera::main();
  if (!kamera) co_return;
  eng::Ref<eng::GameObject> k(&kamera->gameObject());
  eng::tween::moveLocalY(*k, 7.5f, 0.1f, eng::tween::Ease::InOutQuad);
  co_await eng::waitSeconds(0.1);
  if (eng::GameObject* g = k.get()) eng::tween::moveLocalY(*g, 7.0f, 0.2f, eng::tween::Ease::InOutQuad);
}

void Map::SatiriYokEt(int y) {
  for (int c = 0; c < Kutular.En(); ++c) {
    eng::GameObject* kutu = Kutular.getNesne(c, y);
    if (!kutu) continue;
    Kutular.setNesne(c, y, nullptr);
    kutu->addComponent<velnor::YokEt>();
    // Off the board, so the vanishing box stays put while the ring turns.
    kutu->transform().setParent(nullptr, true);
  }
  for (int r = y; r >= 1; --r)
    for (int c = 0; c < Kutular.En(); ++c) Kutular.setNesne(c, r, Kutular.getNesne(c, r - 1));
  for (int c = 0; c < Kutular.En(); ++c) Kutular.setNesne(c, 0, nullptr);
}

void Map::OyunBitti() {
  // One lock may put several boxes into the top rows; the game ends once.
  if (oyunBittiYapildi_) return;
  oyunBittiYapildi_ = true;
  Oyun* oyun = Oyun::AktifOyun.get();
  if (oyun) oyun->OyunBitti = true;
  Ses::OyunBitti();
  Vibrator::Vibrate(750);
  const OyunSonu sonuc =
      oyun ? OyunSonu{oyun->Puan(), oyun->Seviye(), oyun->YokEdilenCubukSayisi(), oyun->GecenZaman} : OyunSonu{};
  // A copy: an answer may add answers, or end the scene and this board with it.
  const auto cevaplar = OyunBittiCevaplari;
  for (const auto& cevap : cevaplar) cevap(sonuc);
  if (EnIyiSkorKaydet)
    EnIyiSkorKaydet(sonuc.Puan);
  else if (Tercihler::EnIyiSkor() < sonuc.Puan)
    Tercihler::EnIyiSkor(sonuc.Puan);
  invoke("SkorGoster", 1.0f);
}

void Map::SkorGoster() {
  const auto cevaplar = SkorGosterCevaplari;
  for (const auto& cevap : cevaplar) cevap();
}

}  // namespace velnor
