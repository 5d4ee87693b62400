// The game scene "Oyun": the board on its cylinder, the falling-piece template, the ghost,
// the interface (score, level, next-piece preview, pause button and menu, play buttons, coin
// shop panel, transition overlay), the sound player and the input readers.
//
// Box mesh convention. Every box ("box" mesh) has its pivot on the cylinder's axis and its
// body centred at local (0, -kBoxRingRadius, 0): the outer face looks along local -y, the
// row height runs along local z and the column width along local x. A box of column c gets
// the local rotation (270, -24 * c, 0) (degrees, applied z, then x, then y): x = 270 turns
// local -y to +z and local z to up, then y = -24 * c carries it round the ring. So column 0
// (and, for the piece, column OdakX of the board) faces +z, where the camera stands.
#include <cmath>
#include <string>

#include "controls/AnaMenu.h"
#include "controls/ButonDegis.h"
#include "controls/ButonIndir.h"
#include "controls/ButonSagaKaydir.h"
#include "controls/ButonSolaKaydir.h"
#include "controls/DevamButon.h"
#include "controls/FareKaydirma.h"
#include "controls/Klavye.h"
#include "controls/MenuButon.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AssetFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "fx/Donder.h"
#include "play/GelecekNesne.h"
#include "play/Izdisum.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Tercihler.h"
#include "scenes/Builders.h"
#include "scenes/MuzikBaslat.h"
#include "scenes/OyunDukkani.h"
#include "scenes/SahneParcalari.h"
#include "screens/EkranDegistir.h"

namespace velnor {

using namespace sahne;

namespace {

// Camera: in front of the ring, resting at height 7, tilted up a little so that the whole
// well (heights -0.5 to 18.5) fits a portrait screen between the interface bars. It looks at
// the middle of the piece's four columns (1.5 columns round from column 0, which faces +z),
// so the piece stands in the centre of the screen.
constexpr float kKameraYukseklik = 7.0f;
constexpr float kKameraUzaklik = 26.5f;
constexpr float kKameraEgim = 4.0f;    // degrees, looking up
constexpr float kKameraGorus = 56.0f;  // vertical field of view, degrees
constexpr float kKameraAcisi = -1.5f * Map::kKolonAcisi;  // about the vertical axis

constexpr int kYedekKaplamaSayisi = 8;
// The play buttons' and the pause button's face.
const glm::vec4 kOyunButonu{0.15f, 0.2f, 0.35f, 0.85f};

void sessiz(const std::string&) {}

// A box of the ring: pivot on the axis, body on the surface (see the file comment).
eng::GameObject& kutu(const std::string& name, eng::GameObject* parent, bool particles) {
  auto& g = eng::createObject(name, parent);
  auto& r = g.addComponent<eng::MeshRenderer>();
  r.mesh = "box";
  if (particles) g.addComponent<eng::ParticleSystem>();
  return g;
}

// 16 boxes laid out like the board's: child (c, r) at height 3 - r, turned for column c.
void kutuIzgarasi(eng::GameObject& parent, bool particles, bool transparent) {
  for (int k = 0; k < 16; ++k) {
    const int c = k % 4, r = k / 4;
    auto& g = kutu("Kutu", &parent, particles);
    g.transform().setLocalPosition({0.0f, static_cast<float>(3 - r), 0.0f});
    g.transform().setLocalEulerAngles({270.0f, -Map::kKolonAcisi * static_cast<float>(c), 0.0f});
    if (transparent) {
      auto* m = g.getComponent<eng::MeshRenderer>();
      m->material.transparent = true;
      m->material.color = {1.0f, 1.0f, 1.0f, 0.0f};
      m->enabled = false;
    }
  }
}

void kaplamalariYukle(Oyun& oyun) {
  const auto dokular = eng::listAssetFolder(eng::assetRoot(), "textures/kutu", sessiz);
  const auto resimler = eng::listAssetFolder(eng::assetRoot(), "sprites/kutu", sessiz);
  if (!dokular.empty() && dokular.size() == resimler.size()) {
    for (auto& p : dokular) oyun.NesneKaplama.push_back(eng::loadTexture(p));
    for (auto& p : resimler) oyun.NesneSprite.push_back(eng::loadSprite(p));
    return;
  }
  for (int k = 0; k < kYedekKaplamaSayisi; ++k) {
    const std::string ad = "kutu_" + std::to_string(k) + ".png";
    oyun.NesneKaplama.push_back(eng::loadTexture("textures/kutu/" + ad));
    oyun.NesneSprite.push_back(eng::loadSprite("sprites/kutu/" + ad));
  }
}

// A play button: pinned to its corner, a plain caption on a child (unlike sahne::butonKur).
eng::GameObject& buton(const std::string& name, eng::GameObject& parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                       const std::string& label) {
  auto& g = eng::createObject(name, &parent);
  yerlestir(g, anchor, anchor, pos, size, true);
  resim(g, kOyunButonu, 24.0f);
  auto& t = eng::createObject(name + " Yazi", &g);
  tamEkran(t);
  yazi(t, label, 56.0f, eng::TextAlign::Center);
  return g;
}

// The transition overlay under the pause button: a 3x3 grid of its own size (unlike
// sahne::gecisKur), cells in row-major order.
void gecisIzgarasi(eng::GameObject& canvas) {
  auto& gecis = eng::createObject("EkranDegistir", &canvas);
  yerlestir(gecis, {1.0f, 1.0f}, {1.0f, 1.0f}, {-55.0f, -230.0f}, {120.0f, 120.0f});
  gecis.addComponent<EkranDegistir>();
  for (int k = 0; k < 9; ++k) {
    auto& h = eng::createObject("Hucre" + std::to_string(k), &gecis);
    yerlestir(h, {0.0f, 1.0f}, {0.0f, 1.0f}, {static_cast<float>(k % 3) * 40.0f, -static_cast<float>(k / 3) * 40.0f},
              {36.0f, 36.0f});
    resim(h, {1.0f, 1.0f, 1.0f, 0.8f}, 6.0f);
  }
}

}  // namespace

void buildOyun() {
  // ---- templates (kept out of play under an inactive holder) ----
  auto& sablonlar = eng::createObject("Sablonlar");
  sablonlar.setActive(false);
  auto& ilkKutu = kutu("IlkKutu", &sablonlar, true);
  ilkKutu.transform().setLocalPosition({0.0f, 20.0f, 0.0f});  // opening boxes drop in from above

  // ---- the board ----
  auto& board = eng::createObject("Map");
  auto& map = board.addComponent<Map>();
  auto& silindir = eng::createObject("Silindir", &board);
  silindir.transform().setLocalPosition({0.0f, 8.5f, 0.0f});
  silindir.transform().setLocalScale({eng::kBoxRingRadius - 0.5f, 18.0f, eng::kBoxRingRadius - 0.5f});
  auto& silindirR = silindir.addComponent<eng::MeshRenderer>();
  silindirR.mesh = "cylinder";
  silindirR.material.color = {0.12f, 0.14f, 0.22f, 1.0f};

  auto& zirve = eng::createObject("Zirve");
  zirve.transform().setPosition({0.0f, 18.3f, 0.0f});
  zirve.transform().setLocalScale({0.9f, 0.9f, 0.9f});
  auto& zirveR = zirve.addComponent<eng::MeshRenderer>();
  zirveR.mesh = "cube";
  zirveR.material.color = {1.0f, 0.8f, 0.3f, 1.0f};
  zirveR.material.emission = 0.4f;
  zirve.addComponent<Donder>().AciFarki = {45.0f, 0.0f, 0.0f};
  map.Zirve = &zirve;

  auto& kamera = eng::createObject("Main Camera");
  const float aci = glm::radians(kKameraAcisi);
  kamera.transform().setPosition({kKameraUzaklik * std::sin(aci), kKameraYukseklik, kKameraUzaklik * std::cos(aci)});
  kamera.transform().setLocalEulerAngles({kKameraEgim, kKameraAcisi, 0.0f});
  auto& cam = kamera.addComponent<eng::Camera>();
  cam.fieldOfView = kKameraGorus;

  // ---- ghost and piece template ----
  auto& izdisumGo = eng::createObject("Izdisum");
  izdisumGo.addComponent<Izdisum>();
  kutuIzgarasi(izdisumGo, false, true);
  izdisumGo.transform().setPosition({0.0f, 0.0f, 0.1f});

  auto& nesneGo = eng::createObject("Nesne");
  auto& nesne = nesneGo.addComponent<Nesne>();
  kutuIzgarasi(nesneGo, true, false);
  nesneGo.transform().setPosition({0.0f, 20.0f, 0.0f});

  // ---- interface ----
  auto& canvas = kanvasKur(glm::vec4(0.0f));  // no backdrop: the ring shows through

  auto& puan = eng::createObject("PuanText", &canvas);
  yerlestir(puan, {0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -40.0f}, {400.0f, 90.0f});
  auto& puanT = yazi(puan, "0", 72.0f, eng::TextAlign::Left);
  auto& seviye = eng::createObject("SeviyeText", &canvas);
  yerlestir(seviye, {0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -130.0f}, {400.0f, 70.0f});
  auto& seviyeT = yazi(seviye, "1", 56.0f, eng::TextAlign::Left);

  auto& gelecek = eng::createObject("GelecekNesne", &canvas);
  yerlestir(gelecek, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {200.0f, 200.0f});
  gelecek.addComponent<GelecekNesne>();
  for (int k = 0; k < 16; ++k) {
    auto& h = eng::createObject("Hucre", &gelecek);
    yerlestir(h, {0.0f, 1.0f}, {0.0f, 1.0f}, {static_cast<float>(k % 4) * 50.0f, -static_cast<float>(k / 4) * 50.0f},
              {48.0f, 48.0f});
    h.addComponent<eng::Image>();
    h.setActive(false);
  }

  // Play buttons: shown only under the button scheme. "Sol" and "Sag" are named after the
  // direction they send (the slide-right button sends Sol, the slide-left one Sag).
  const bool butonlar = Tercihler::Kontrol() == Kontroller::Buton;
  auto& solaKaydir = buton("Sag", canvas, {0.0f, 0.0f}, {30.0f, 30.0f}, {240.0f, 180.0f}, "<");
  solaKaydir.addComponent<ButonSolaKaydir>();
  auto& dondur = buton("Dondur", canvas, {0.0f, 0.0f}, {290.0f, 30.0f}, {240.0f, 180.0f}, "O");
  dondur.addComponent<ButonDegis>();
  auto& indir = buton("Indir", canvas, {1.0f, 0.0f}, {-290.0f, 30.0f}, {240.0f, 180.0f}, "v");
  indir.addComponent<ButonIndir>();
  auto& sagaKaydir = buton("Sol", canvas, {1.0f, 0.0f}, {-30.0f, 30.0f}, {240.0f, 180.0f}, ">");
  sagaKaydir.addComponent<ButonSagaKaydir>();
  for (auto* b : {&solaKaydir, &dondur, &indir, &sagaKaydir}) b->setActive(butonlar);

  // The coin counter and the shop, under the pause menu, which covers them when open.
  auto& paraMenu = dukkanKur(canvas);

  // Pause menu, authored in English (the session writes Turkish captions over it).
  auto& bekle = eng::createObject("BekleMenu", &canvas);
  tamEkran(bekle, true);
  resim(bekle, {0.02f, 0.03f, 0.08f, 0.85f});
  auto& panel = eng::createObject("Panel", &bekle);
  yerlestir(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {800.0f, 900.0f});
  resim(panel, {0.1f, 0.12f, 0.25f, 0.95f}, 40.0f);
  auto satir = [&](const std::string& name, const std::string& text, glm::vec2 anchor, glm::vec2 pos, eng::TextAlign al) {
    auto& g = eng::createObject(name, &panel);
    yerlestir(g, anchor, anchor, pos, {360.0f, 90.0f});
    return &yazi(g, text, 60.0f, al);
  };
  satir("MenuPuan", "Score:", {0.0f, 1.0f}, {60.0f, -120.0f}, eng::TextAlign::Left);
  auto* menuPuanDeger = satir("MenuPuanText", "0", {1.0f, 1.0f}, {-60.0f, -120.0f}, eng::TextAlign::Right);
  satir("Zaman", "Time:", {0.0f, 1.0f}, {60.0f, -240.0f}, eng::TextAlign::Left);
  auto* zamanDeger = satir("ZamanText", "00:00", {1.0f, 1.0f}, {-60.0f, -240.0f}, eng::TextAlign::Right);
  auto& devam = eng::createObject("Devam", &panel);
  yerlestir(devam, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 300.0f}, {600.0f, 140.0f}, true);
  resim(devam, {0.2f, 0.55f, 0.3f, 1.0f}, 30.0f);
  yazi(devam, "Continue", 64.0f, eng::TextAlign::Center);
  devam.addComponent<DevamButon>();
  auto& anaMenu = eng::createObject("AnaMenuyeDon", &panel);
  yerlestir(anaMenu, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 100.0f}, {600.0f, 140.0f}, true);
  resim(anaMenu, {0.55f, 0.2f, 0.2f, 1.0f}, 30.0f);
  yazi(anaMenu, "Main Menu", 64.0f, eng::TextAlign::Center);
  anaMenu.addComponent<AnaMenu>();
  bekle.setActive(false);

  auto& duraklat = eng::createObject("Duraklat Panel", &canvas);
  yerlestir(duraklat, {1.0f, 1.0f}, {1.0f, 1.0f}, {-40.0f, -40.0f}, {150.0f, 150.0f}, true);
  resim(duraklat, kOyunButonu, 30.0f);
  yazi(duraklat, "II", 64.0f, eng::TextAlign::Center);
  auto& menuButon = duraklat.addComponent<MenuButon>();
  menuButon.MenuPanel = &bekle;
  menuButon.PuanText = menuPuanDeger;
  menuButon.ZamanText = zamanDeger;

  gecisIzgarasi(canvas);

  // ---- sound ----
  sesOyuncusuKur(true).addComponent<MuzikBaslat>();

  // ---- the session ----
  auto& oyunGo = eng::createObject("Oyun");
  auto& oyun = oyunGo.addComponent<Oyun>();
  oyun.Nesne = &nesne;
  oyun.IlkKutu = &ilkKutu;
  kaplamalariYukle(oyun);
  oyun.PuanText = &puanT;
  oyun.SeviyeText = &seviyeT;
  oyun.BekleMenu = &bekle;
  oyun.ParaMenu = &paraMenu;

  // Input readers last: in a frame where Escape opens the pause menu, the menu's own
  // Escape handler has had its turn already, so one press does not also leave the game.
  auto& kontroller = eng::createObject("Kontroller");
  kontroller.addComponent<Klavye>();
  kontroller.addComponent<FareKaydirma>();
}

}  // namespace velnor
