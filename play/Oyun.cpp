/*
 * Deals the falling pieces and keeps one game's score, level, time and holds. Kinds and textures
 * are drawn one piece ahead: NesneAl hands out the announced kind and draws its successor, and
 * YeniNesne dresses its clone in the texture announced at that moment, so a draw has to come
 * before the first spawn. awake must fill the table of kinds and its weight total before start
 * makes those draws. Time stands still while a panel is open or the shared hold flag is up.
 */
#include "play/Oyun.h"

#include <string>

#include "common/Arayuz.h"
#include "common/Mesaj.h"
#include "common/Sifirlama.h"
#include "engine/platform/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "fx/Ses.h"
#include "fx/Vibrator.h"
#include "play/Cubuk.h"
#include "play/GelecekNesne.h"
#include "play/Kare.h"
#include "play/L.h"
#include "play/L_Ters.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/T.h"
#include "play/Z.h"
#include "play/Z_Ters.h"
#include "prefs/Tercihler.h"

namespace velnor {

eng::Ref<Oyun> Oyun::AktifOyun;
bool Oyun::oyunDuraklat = false;
int Oyun::bekleyenEtkiler = 0;

namespace {
constexpr int kSeviyeCubuk = Tercihler::SeviyeIcinGerekliCubuk;
// These statics outlive the component; a hold left raised would keep the next game's clock
// stopped.
const bool kSifirlamaKayitli = sifirlamaKaydet([] {
  Oyun::AktifOyun.reset();
  Oyun::oyunDuraklat = false;
  Oyun::bekleyenEtkiler = 0;
});
}  // namespace

void Oyun::awake() {
  AktifOyun = this;
  // The template itself stays inactive; YeniNesne switches on only the clones.
  if (velnor::Nesne* sablon = Nesne.get()) sablon->gameObject().setActive(false);
  NesneTurleri.push_back(std::make_shared<Cubuk>());
  NesneTurleri.push_back(std::make_shared<Kare>());
  NesneTurleri.push_back(std::make_shared<Z>());
  NesneTurleri.push_back(std::make_shared<Z_Ters>());
  NesneTurleri.push_back(std::make_shared<T>());
  NesneTurleri.push_back(std::make_shared<L>());
  NesneTurleri.push_back(std::make_shared<L_Ters>());
  // The total has to match the weights in NesneTurleri, since nesneSec draws its number against
  // it.
  ToplamSans = 0;
  for (auto& tur : NesneTurleri) ToplamSans += tur->Sans;
}

void Oyun::start() {
  eng::app::setKeepScreenOn(true);
  eng::app::setTargetFrameRate(60);
  IlkKutulariOlustur(0, 11);
  IlkKutulariOlustur(1, 9);
  IlkKutulariOlustur(2, 5);
  // The opening boxes already draw through NesneAl, but none are made without a board or a box
  // template; this call makes sure something is announced before the first spawn.
  NesneAl(nullptr);
  YeniNesne();
}

void Oyun::update() {
  if (!Duraklat()) GecenZaman += eng::deltaTime();
}

void Oyun::onAppPause(bool paused) {
  // Coming back to the app leaves the panel open, and a game already held for another reason gets
  // no panel.
  if (paused && !Duraklat()) BekleMenuGoster(true);
}

bool Oyun::onMessage(std::string_view name) {
  return mesajCevapla(*this, name, {{"SeviyeAtlandi", &Oyun::SeviyeAtlandi}});
}

void Oyun::Puan(int v) {
  fPuan = v;
  if (eng::Text* t = PuanText.get()) t->text = std::to_string(v);
}

void Oyun::YokEdilenCubukSayisi(int v) {
  // Read before the overwrite: the level test below compares the old and new counts.
  const int eski = fYokEdilenCubukSayisi;
  fYokEdilenCubukSayisi = v;
  if (eng::Text* t = SeviyeText.get()) t->text = std::to_string(Seviye());
  // However many levels one step passes, the level is announced once.
  if (eski / kSeviyeCubuk < v / kSeviyeCubuk) {
    invoke("SeviyeAtlandi", 0.3f);
    Vibrator::Vibrate(500);
  }
}

int Oyun::Seviye() const { return fYokEdilenCubukSayisi / kSeviyeCubuk + 1; }

void Oyun::SeviyeAtlandi() { Ses::Seviye(); }

bool Oyun::BekleMenuGoster() const {
  eng::GameObject* m = BekleMenu.get();
  return m && m->activeSelf();
}

void Oyun::BekleMenuGoster(bool v) {
  // A clearing pass under way keeps its hold: it lowers it when it ends. Lowering it here
  // let the next piece lock in the middle of the pass.
  BeklemeyiIndir();
  eng::GameObject* m = BekleMenu.get();
  // While the panel is active Duraklat stays true through it, even if the flag was just lowered.
  if (m) m->setActive(v);
  if (!v) return;
  if (Tercihler::Dil() == Diller::Turkce) {
    static const std::pair<const char*, const char*> kYazilar[] = {
        {"Devam", "Devam"}, {"MenuPuan", "Puan:"}, {"Zaman", "Zaman:"}, {"AnaMenuyeDon", "Ana Menü"}};
    for (auto& [ad, yazi] : kYazilar) metinYaz(ad, yazi);
  }
  Ses::Menu();
}

void Oyun::BeklemeyiIndir() {
  if (!Map::TemizlemeSuruyor() && bekleyenEtkiler <= 0) oyunDuraklat = false;
}

bool Oyun::Duraklat() const {
  eng::GameObject* para = ParaMenu.get();
  return BekleMenuGoster() || (para && para->activeSelf()) || oyunDuraklat;
}

std::shared_ptr<NesneTaban> Oyun::NesneAl(std::shared_ptr<NesneTaban> secilenTur) {
  // Null on the first call, when nothing has been announced yet.
  std::shared_ptr<NesneTaban> sonuc = SonrakiNesne;
  SonrakiNesne = secilenTur ? std::move(secilenTur) : nesneSec();
  // One index picks both the texture and the preview sprite, so the preview matches the piece to
  // come.
  const int k = eng::random().range(0, static_cast<int>(NesneKaplama.size()));
  const auto uk = static_cast<size_t>(k);
  SonrakiKaplama = uk < NesneKaplama.size() ? NesneKaplama[uk] : nullptr;
  if (GelecekNesne* g = GelecekNesne::AktifGelecekNesne.get())
    if (SonrakiNesne) g->Ayarla(SonrakiNesne->GorunenHal, uk < NesneSprite.size() ? NesneSprite[uk] : nullptr);
  return sonuc;
}

// Walks the running sum of weights until it exceeds r, so a kind of weight w answers for w values
// of r. With weights 5, 3 and 2 and r = 6, the sum 5 is passed and the second kind is taken at 8.
std::shared_ptr<NesneTaban> Oyun::nesneSec() {
  if (NesneTurleri.empty()) return nullptr;
  const int r = eng::random().range(0, ToplamSans);
  int toplam = 0;
  for (auto& tur : NesneTurleri) {
    toplam += tur->Sans;
    if (toplam > r) return tur;
  }
  eng::log("nesneSec fonksiyonunda beklenmeyen bir durum oluştu!");
  return NesneTurleri[static_cast<size_t>(r) % NesneTurleri.size()];
}

void Oyun::YeniNesne() {
  if (OyunBitti) return;
  velnor::Nesne* sablon = Nesne.get();
  if (!sablon) return;
  eng::GameObject& klon = eng::instantiate(sablon->gameObject());
  SimdikiNesne = &klon;
  // The texture goes in before setActive, so the clone is already dressed when it becomes active.
  if (auto* n = klon.getComponent<velnor::Nesne>()) n->Kaplama = SonrakiKaplama;
  for (int i = 0; i < klon.childCount(); ++i)
    if (auto* r = klon.child(i).getComponent<eng::MeshRenderer>()) r->material.mainTexture = SonrakiKaplama;
  klon.setActive(true);
  klon.transform().setPosition({0.0f, 20.0f, 0.0f});
  eng::tween::moveY(klon, 15.0f, 0.1f);
}

// Here i is the column and j the row, counted downward. With a height of 20, a visible box in row
// 3 of a grid placed at Y = 17 gives 17 + 3 = 20, which is below the floor.
bool Oyun::CarpmaKontrol(const Dizi2D& nesne, int NesneKonumuX, int NesneKonumuY) const {
  Map* map = Map::AktifMap.get();
  const int boy = Map::AktifBoy();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      eng::GameObject* kutu = nesne.getNesne(i, j);
      auto* r = kutu ? kutu->getComponent<eng::MeshRenderer>() : nullptr;
      // Hidden boxes belong to the 4x4 grid but not to the current shape, so they never collide.
      if (!r || !r->enabled) continue;
      // Tested before the lookup, so rows past the bottom are not asked of the board.
      if (NesneKonumuY + j >= boy) return true;
      if (map && map->Kutular.getNesne2(NesneKonumuX + i, NesneKonumuY + j)) return true;
    }
  return false;
}

void Oyun::IlkKutulariOlustur(int Sira, int Adet) {
  Map* map = Map::AktifMap.get();
  eng::GameObject* sablon = IlkKutu.get();
  if (!map || !sablon) return;
  // Columns are drawn without replacement: each one used is erased, so no two boxes share a cell
  // and an Adet above the width just fills the row.
  std::vector<int> kolonlar;
  for (int c = 0; c < map->Kutular.En(); ++c) kolonlar.push_back(c);
  for (int a = 0; a < Adet && !kolonlar.empty(); ++a) {
    // Called for the texture it draws; the returned kind is dropped.
    NesneAl(nullptr);
    eng::GameObject& kutu = eng::instantiate(*sablon);
    if (auto* r = kutu.getComponent<eng::MeshRenderer>()) r->material.mainTexture = SonrakiKaplama;
    kutu.transform().setParent(&map->transform(), true);
    const int k = eng::random().range(0, static_cast<int>(kolonlar.size()));
    // Sira counts from the bottom while board rows count from the top: with Boy 20, Sira 2 is row
    // 17.
    map->setKutu(kolonlar[static_cast<size_t>(k)], map->Kutular.Boy() - 1 - Sira, kutu);
    kolonlar.erase(kolonlar.begin() + k);
  }
  map->Sirala();
}

}  // namespace velnor
