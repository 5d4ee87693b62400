#include "scenes/OyunDukkani.h"

#include <array>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/EbeveynOlcegi.h"
#include "scenes/SahneParcalari.h"
#include "shop/Deprem.h"
#include "shop/GucKarti.h"
#include "shop/ParaGosterge.h"
#include "shop/ParaMenuButon.h"
#include "shop/ParaliCubuk.h"
#include "shop/ParaliNokta.h"
#include "shop/Temizle.h"

namespace velnor {

using namespace sahne;

namespace {

// The row under the game screen's top bar: the counter on the left, the button on the right.
constexpr float kKenar = 30.0f;
constexpr float kSiraY = -222.0f;
// The shelf of power-ups and the buttons on it.
const glm::vec2 kRafBoyu{1040.0f, 470.0f};
const glm::vec2 kGucBoyu{240.0f, 420.0f};
constexpr float kGucAralik = 252.0f;

// What each card says, English then Turkish: its name and what it does.
struct KartMetni {
  GucKarti::Metin ad, aciklama;
};

eng::Image& resimli(eng::GameObject& go, const std::string& sprite) {
  auto& i = resim(go, kBeyaz);
  i.sprite = eng::loadSprite(sprite);
  i.preserveAspect = true;
  return i;
}

// A piece of a power-up button: centred on the button and popping up with it.
eng::GameObject& gucParcasi(eng::GameObject& buton, const std::string& ad, glm::vec2 konum, glm::vec2 boy) {
  auto& g = eng::createObject(ad, &buton);
  yerlestir(g, {0.5f, 0.5f}, {0.5f, 0.5f}, konum, boy);
  g.addComponent<EbeveynOlcegi>();
  return g;
}

template <class Guc>
eng::GameObject& gucKur(eng::GameObject& raf, const std::string& ad, const std::string& resimAdi, int sira,
                        const KartMetni& metin) {
  auto& b = eng::createObject(ad, &raf);
  yerlestir(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {kGucAralik * (static_cast<float>(sira) - 1.5f), 0.0f}, kGucBoyu, true);
  auto& yuz = resim(b, {0.20f, 0.26f, 0.52f, 1.0f}, 28.0f);
  b.addComponent<eng::Button>();
  auto& guc = b.addComponent<Guc>();
  auto& kart = b.addComponent<GucKarti>();
  kart.Guc = &guc;
  kart.Yuz = &yuz;
  kart.YuzRengi = yuz.color;
  kart.Ad = metin.ad;
  kart.Aciklama = metin.aciklama;
  auto& adYazi = yazi(gucParcasi(b, "Ad", {0.0f, 170.0f}, {224.0f, 56.0f}), metin.ad.en, 40.0f, eng::TextAlign::Center, true);
  tekSatir(adYazi);
  kart.AdYazi = &adYazi;
  resimli(gucParcasi(b, "Resim", {0.0f, 60.0f}, {150.0f, 150.0f}), "ui/" + resimAdi);
  auto& aciklama = yazi(gucParcasi(b, "Aciklama", {0.0f, -52.0f}, {224.0f, 70.0f}), metin.aciklama.en, 27.0f,
                        eng::TextAlign::Center, false, kSoluk);
  kart.AciklamaYazi = &aciklama;
  resimli(gucParcasi(b, "FiyatIkon", {-58.0f, -150.0f}, {60.0f, 60.0f}), "ui/para.png");
  kart.FiyatYazi = &yazi(gucParcasi(b, "Fiyat", {32.0f, -150.0f}, {124.0f, 76.0f}), std::to_string(guc.Bedel), 54.0f,
                         eng::TextAlign::Left, true, kAltin);
  kart.FiyatRengi = kAltin;
  return b;
}

}  // namespace

eng::GameObject& dukkanKur(eng::GameObject& kanvas) {
  // The panel first: the counter and the shop button stay on top of its dimmed backdrop, so
  // the coins show while shopping and the same button closes the shop.
  auto& panel = eng::createObject("ParaMenu", &kanvas);
  tamEkran(panel, true);
  resim(panel, {0.02f, 0.03f, 0.08f, 0.6f});
  auto& raf = eng::createObject("Cubuk", &panel);
  yerlestir(raf, {0.5f, 0.5f}, {0.5f, 0.5f}, {-ParaMenuButon::kCubukAcik, 80.0f}, kRafBoyu);  // centred when open
  resim(raf, {0.10f, 0.12f, 0.26f, 0.96f}, 40.0f);
  // Slots, left to right, by price.
  const std::array<eng::GameObject*, 4> guclar{
      &gucKur<ParaliCubuk>(raf, "ParaliCubuk", "guc_cubuk.png", 0,
                           {{"Bar", "Çubuk"}, {"Your piece becomes a bar", "Parçan çubuk olur"}}),
      &gucKur<ParaliNokta>(raf, "ParaliNokta", "guc_nokta.png", 1,
                           {{"Single Box", "Tek Kutu"}, {"Takes its whole row", "Satırını tümden alır"}}),
      &gucKur<Deprem>(raf, "Deprem", "guc_deprem.png", 2,
                      {{"Earthquake", "Deprem"}, {"Every box falls down", "Bütün kutular düşer"}}),
      &gucKur<Temizle>(raf, "Temizle", "guc_temizle.png", 3,
                       {{"Clear", "Temizle"}, {"Empties the board", "Tahtayı boşaltır"}})};

  // The coin counter: the coins video button, the coin, the count over its shadow.
  auto& sayac = eng::createObject("ParaGosterge", &kanvas);
  yerlestir(sayac, {0.0f, 1.0f}, {0.0f, 1.0f}, {kKenar, kSiraY}, {300.0f, 100.0f});
  resim(sayac, {0.06f, 0.08f, 0.18f, 0.8f}, 50.0f);
  auto& gosterge = sayac.addComponent<ParaGosterge>();
  auto& video = eng::createObject("videoIzleButon", &sayac);
  yerlestir(video, {0.0f, 0.5f}, {0.0f, 0.5f}, {8.0f, 0.0f}, {84.0f, 84.0f}, true);
  gosterge.VideoIzleAktif = eng::loadSprite("ui/video_aktif.png");
  gosterge.VideoIzlePasif = eng::loadSprite("ui/video_pasif.png");
  auto& videoResim = resim(video, kBeyaz);
  videoResim.sprite = gosterge.VideoIzlePasif;
  gosterge.VideoIzleButonImage = &videoResim;
  gosterge.videoIzleButon = &video.addComponent<eng::Button>();
  auto& ikon = eng::createObject("ParaIkon", &sayac);
  yerlestir(ikon, {0.0f, 0.5f}, {0.0f, 0.5f}, {100.0f, 0.0f}, {64.0f, 64.0f});
  resimli(ikon, "ui/para.png");
  // The count starts right of the coin, whatever its number of digits (smaller when long).
  auto& golge = eng::createObject("paraGolgeText", &sayac);
  yerlestir(golge, {0.0f, 0.5f}, {0.0f, 0.5f}, {179.0f, -4.0f}, {112.0f, 80.0f});
  gosterge.paraGolgeText = &tekSatir(yazi(golge, "0", 56.0f, eng::TextAlign::Left, true, {0.0f, 0.0f, 0.0f, 0.6f}));
  auto& para = eng::createObject("paraText", &sayac);
  yerlestir(para, {0.0f, 0.5f}, {0.0f, 0.5f}, {176.0f, 0.0f}, {112.0f, 80.0f});
  gosterge.paraText = &tekSatir(yazi(para, "0", 56.0f, eng::TextAlign::Left, true, kAltin));

  // The shop button.
  auto& dukkan = eng::createObject("ParaMenuButon", &kanvas);
  yerlestir(dukkan, {1.0f, 1.0f}, {1.0f, 1.0f}, {-kKenar, kSiraY}, {140.0f, 140.0f}, true);
  resimli(dukkan, "ui/dukkan.png");
  dukkan.addComponent<eng::Button>();
  auto& menu = dukkan.addComponent<ParaMenuButon>();
  menu.ParaMenu = &panel;
  menu.Cubuk = &raf;
  menu.Islem1 = guclar[0];
  menu.Islem2 = guclar[1];
  menu.Islem3 = guclar[2];
  menu.Islem4 = guclar[3];
  for (eng::GameObject* g : guclar) g->getComponent<ParaliGuc>()->ParaMenuButon = &menu;
  return panel;
}

}  // namespace velnor
