// The game scene "Oyun": the board on its cylinder, the falling-piece template, the ghost,
// the interface (bar with score, level, next-piece preview and switches, pause button and
// menu, control buttons, the shop's places, transition overlay), the world clock, the sound
// player and the input readers.
//
// Box mesh convention. Every box ("box" mesh) has its pivot on the cylinder's axis and its
// body centred at local (0, -kHalkaYaricapi, 0): the outer face looks along local -y, the
// row height runs along local z and the column width along local x. A box of column c gets
// the local rotation (270, -24 * c, 0) (degrees, applied z, then x, then y): x = 270 turns
// local -y to +z and local z to up, then y = -24 * c carries it round the ring. So column 0
// (and, for the piece, column OdakX of the board) faces +z, where the camera stands.
#include <cmath>
#include <string>

#include "ads/AdManager.h"
#include "controls/FareKaydirma.h"
#include "controls/Klavye.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AssetFolder.h"
#include "engine/render/CachedLayer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/WorldText.h"
#include "fx/Donder.h"
#include "online/GUI_SkorListesi.h"
#include "online/OyunOzeti.h"
#include "play/GelecekNesne.h"
#include "play/Izdisum.h"
#include "play/KameraCercevesi.h"
#include "play/Map.h"
#include "play/Nesne.h"
#include "play/Oyun.h"
#include "prefs/Istatistikler.h"
#include "prefs/Tercihler.h"
#include "replay/KayitIzleyici.h"
#include "replay/OyunKaydi.h"
#include "scenes/Builders.h"
#include "scenes/OyunDukkani.h"
#include "scenes/SahneParcalari.h"
#include "screens/Ekran.h"
#include "screens/EkranDegistir.h"
#include "screens/GUI_Oyun.h"
#include "screens/GecmisZamanGoster.h"
#include "screens/KontrolIpucu.h"

namespace velnor {

using namespace sahne;
using eng::UiRect;

namespace {

// Camera: in front of the ring, resting at local height 7 on its stand. It looks at the
// middle of the piece's four columns (1.5 columns round from column 0, which faces +z), so
// the piece stands in the centre of the screen; its distance, tilt and field of view follow
// the screen (KameraCercevesi).
constexpr float kKameraYukseklik = 7.0f;
constexpr float kKameraAcisi = -1.5f * Map::kKolonAcisi;  // about the vertical axis

constexpr int kYedekKaplamaSayisi = 8;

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
      // The ghost glows: drawn only by the light, it would fade into the dark cylinder.
      m->material.emission = 1.0f;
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

// ---- the play screen's interface ----
//
// Layout, in reference pixels of the 1080 x 1920 canvas:
//   top bar (210 high, the full reference width): score (star) and level (steps) on the left,
//     the framed next-piece preview in the middle, and on the right the music and
//     control-scheme switches beside the pause button (which stands over the pause menu, so
//     that it also closes it);
//   the row under the bar (y 220 .. 370 from the top) belongs to the shop (dukkanKur): the
//     coin counter with its video button on the left, the shop button on the right; the
//     shop's panel "ParaMenu" dims the screen and shows its shelf of power-ups across the
//     middle;
//   the play time stands in the world over the ring, under the preview (saatKur);
//   the four control buttons along the bottom edge (180 high), the transition overlay's
//     small dots just above them on the right;
//   the pause menu in the middle of the screen, over everything.
// Only the bar and the bottom row are pinned to the screen's edges: the ring between them
// keeps the middle free at every aspect from 9:20 to 3:4.

constexpr float kBarYuksekligi = 210.0f;
const glm::vec4 kBar{0.04f, 0.05f, 0.11f, 0.78f};
const glm::vec4 kBekleArka{0.02f, 0.03f, 0.08f, 0.80f};
const glm::vec4 kBeklePanel{0.10f, 0.12f, 0.25f, 0.96f};
const glm::vec4 kDevam{0.20f, 0.60f, 0.32f, 1.0f};
const glm::vec4 kAnaMenu{0.62f, 0.22f, 0.24f, 1.0f};

// What the session and the shop get from the interface.
struct Arayuz {
  eng::Text* puan = nullptr;
  eng::Text* seviye = nullptr;
  eng::GameObject* bekleMenu = nullptr;
  eng::GameObject* paraMenu = nullptr;
};

// An icon button centred at `pos` from its anchor: the picture on the button's own object (so
// a switch can change it).
eng::Button& ikonButon(const std::string& ad, eng::GameObject& ebeveyn, glm::vec2 anchor, glm::vec2 pos, float boy,
                       const eng::SpritePtr& sprite) {
  auto& g = eng::createObject(ad, &ebeveyn);
  yerlestir(g, anchor, {0.5f, 0.5f}, pos, {boy, boy}, true);
  auto& img = resim(g, kBeyaz);
  img.sprite = sprite;
  img.preserveAspect = true;
  return g.addComponent<eng::Button>();
}

// An icon and a value beside it: the score and level of the bar.
eng::Text& degerSatiri(eng::GameObject& bar, const std::string& ikonAdi, const std::string& yaziAdi,
                       const std::string& sprite, const std::string& ilk, float y, float ikonBoyu, float yaziBoyu) {
  auto& ikon = eng::createObject(ikonAdi, &bar);
  yerlestir(ikon, {0.0f, 1.0f}, {0.5f, 0.5f}, {80.0f, y}, {ikonBoyu, ikonBoyu});
  auto& img = resim(ikon, kBeyaz);
  img.sprite = eng::loadSprite(sprite);
  img.preserveAspect = true;
  auto& deger = eng::createObject(yaziAdi, &bar);
  yerlestir(deger, {0.0f, 1.0f}, {0.0f, 0.5f}, {140.0f, y}, {280.0f, yaziBoyu * 1.3f});
  return yazi(deger, ilk, yaziBoyu, eng::TextAlign::Left, true);
}

// The next-piece preview in its frame: 16 cells, child k is column k % 4, row k / 4.
void onizlemeKur(eng::GameObject& bar) {
  auto& cerceve = eng::createObject("GelecekCerceve", &bar);
  yerlestir(cerceve, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -kBarYuksekligi * 0.5f}, {196.0f, 196.0f});
  resim(cerceve, kBeyaz).sprite = eng::loadSprite("ui/onizleme.png");
  auto& gelecek = eng::createObject("GelecekNesne", &cerceve);
  yerlestir(gelecek, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {152.0f, 152.0f});
  gelecek.addComponent<GelecekNesne>();
  constexpr float adim = 38.0f;
  for (int k = 0; k < 16; ++k) {
    auto& h = eng::createObject("Hucre", &gelecek);
    yerlestir(h, {0.0f, 1.0f}, {0.0f, 1.0f}, {static_cast<float>(k % 4) * adim, -static_cast<float>(k / 4) * adim},
              {adim - 2.0f, adim - 2.0f});
    h.addComponent<eng::Image>();
    h.setActive(false);
  }
}

// A control button: its object (which wobbles when shown) and the clickable icon filling it.
eng::GameObject& kontrolButonu(eng::GameObject& ebeveyn, const std::string& ad, float x,
                               const char* sprite, eng::Ref<eng::Button>& buton) {
  auto& g = eng::createObject(ad, &ebeveyn);
  yerlestir(g, {x, 0.0f}, {0.5f, 0.0f}, {0.0f, 24.0f}, {230.0f, 180.0f});
  resim(g, {0.10f, 0.13f, 0.26f, 0.80f}, 36.0f);
  // The clickable icon fills the button less a margin, so it grows with the wobble.
  auto& ikon = eng::createObject("Buton" + ad, &g);
  tamEkran(ikon, true, {-40.0f, -30.0f});
  auto& img = resim(ikon, kBeyaz);
  img.sprite = eng::loadSprite(sprite);
  img.preserveAspect = true;
  buton = &ikon.addComponent<eng::Button>();
  return g;
}

// The pause menu, authored in English (the session writes Turkish captions over it).
eng::GameObject& bekleMenuKur(GUI_Oyun& gui, eng::GameObject& canvas) {
  auto& bekle = eng::createObject("BekleMenu", &canvas);
  tamEkran(bekle, true);  // takes the touches meant for what lies under it
  resim(bekle, kBekleArka);
  bekle.addComponent<eng::Panel>();
  auto& panel = eng::createObject("Panel", &bekle);
  yerlestir(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 1020.0f});
  resim(panel, kBeklePanel, 40.0f);

  auto satir = [&](const std::string& ad, const std::string& metin, float x, float y, eng::TextAlign hiza,
                   glm::vec4 renk) -> eng::Text& {
    auto& g = eng::createObject(ad, &panel);
    yerlestir(g, {x, 1.0f}, {x, 0.5f}, {x == 0.0f ? 70.0f : -70.0f, y}, {340.0f, 100.0f});
    return yazi(g, metin, 64.0f, hiza, x != 0.0f, renk);
  };
  satir("MenuPuan", "Score:", 0.0f, -110.0f, eng::TextAlign::Left, kSoluk);
  gui.PuanText = &satir("PuanText", "0", 1.0f, -110.0f, eng::TextAlign::Right, kAltin);
  satir("Zaman", "Time:", 0.0f, -230.0f, eng::TextAlign::Left, kSoluk);
  gui.ZamanText = &satir("ZamanText", "00:00", 1.0f, -230.0f, eng::TextAlign::Right, kBeyaz);

  // The three switches, each showing its state.
  gui.ButonBMSes = &ikonButon("ButonBMSes", panel, {0.5f, 1.0f}, {-230.0f, -420.0f}, 170.0f, gui.SesAcik);
  gui.ButonBMMuzik = &ikonButon("ButonBMMuzik", panel, {0.5f, 1.0f}, {0.0f, -420.0f}, 170.0f, gui.MuzikAcik);
  gui.ButonBMKontrolDegistir =
      &ikonButon("ButonBMKontrolDegistir", panel, {0.5f, 1.0f}, {230.0f, -420.0f}, 170.0f, gui.KontrolAcik);

  constexpr glm::vec2 kGenis{620.0f, 150.0f};
  gui.ButonBMDevam =
      butonKur(panel, "ButonBMDevam", "Devam", "Continue", {0.5f, 0.0f}, {0.0f, 330.0f}, kGenis, kDevam)
          .getComponent<eng::Button>();
  gui.ButonBMAnaMenu =
      butonKur(panel, "ButonBMAnaMenu", "AnaMenuyeDon", "Main Menu", {0.5f, 0.0f}, {0.0f, 140.0f}, kGenis, kAnaMenu)
          .getComponent<eng::Button>();
  return bekle;
}

Arayuz arayuzKur(eng::GameObject& canvas) {
  Arayuz out;
  auto& guiGo = eng::createObject("GUI_Oyun", &canvas);
  auto& gui = guiGo.addComponent<GUI_Oyun>();
  gui.KontrolAcik = eng::loadSprite("ui/kontrol_acik.png");
  gui.KontrolKapali = eng::loadSprite("ui/kontrol_kapali.png");
  gui.MuzikAcik = eng::loadSprite("ui/muzik_acik.png");
  gui.MuzikKapali = eng::loadSprite("ui/muzik_kapali.png");
  gui.SesAcik = eng::loadSprite("ui/ses_acik.png");
  gui.SesKapali = eng::loadSprite("ui/ses_kapali.png");

  // Top bar: its items pinned to the screen's top corners and middle, over a band as wide as
  // any screen.
  auto& bar = eng::createObject("UstBar", &canvas);
  tamEkran(bar);
  auto& bant = eng::createObject("UstBarArka", &bar);
  yerlestir(bant, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {4.0f * UiRect::kReferenceWidth, kBarYuksekligi});
  resim(bant, kBar);
  out.puan = &degerSatiri(bar, "PuanIkon", "PuanText", "ui/yildiz.png", "0", -62.0f, 80.0f, 68.0f);
  out.seviye = &degerSatiri(bar, "SeviyeIkon", "SeviyeText", "ui/seviye.png", "1", -154.0f, 68.0f, 54.0f);
  onizlemeKur(bar);
  gui.ButtonKontrolDegistir = &ikonButon("ButtonKontrolDegistir", bar, {1.0f, 1.0f}, {-250.0f, -kBarYuksekligi * 0.5f},
                                         110.0f, eng::loadSprite("ui/kontrol_dugme.png"));
  gui.ButonMuzik = &ikonButon("ButonMuzik", bar, {1.0f, 1.0f}, {-370.0f, -kBarYuksekligi * 0.5f}, 110.0f,
                              eng::loadSprite("ui/muzik_dugme.png"));

  // The four control buttons, left to right: slide left, rotate, drop, slide right. "Sag" and
  // "Sol" are named after the direction they send: Sol turns the ring's front to the left,
  // so the piece slides right across the ring (as with the right arrow key), and its arrow
  // points right.
  gui.Sag = &kontrolButonu(canvas, "Sag", 0.125f, "ui/ok_sol.png", gui.ButonSag);
  gui.Dondur = &kontrolButonu(canvas, "Dondur", 0.375f, "ui/dondur.png", gui.ButonDondur);
  gui.Indir = &kontrolButonu(canvas, "Indir", 0.625f, "ui/indir.png", gui.ButonIndir);
  gui.Sol = &kontrolButonu(canvas, "Sol", 0.875f, "ui/ok_sag.png", gui.ButonSol);

  // The coin counter and the shop (their own builder), under the pause menu, which covers
  // them when open.
  auto& paraMenu = dukkanKur(canvas);
  paraMenu.addComponent<eng::Panel>();
  out.paraMenu = &paraMenu;

  auto& bekle = bekleMenuKur(gui, canvas);
  gui.MenuPanel = &bekle;
  out.bekleMenu = &bekle;

  // The pause button in its place in the bar, but over the pause menu's backdrop, which
  // takes every other touch: pressed again, it closes the menu.
  auto& ustDugme = eng::createObject("UstBarDugme", &canvas);
  tamEkran(ustDugme);
  gui.ButonMenu = &ikonButon("ButonMenu", ustDugme, {1.0f, 1.0f}, {-100.0f, -kBarYuksekligi * 0.5f}, 160.0f,
                             eng::loadSprite("ui/duraklat.png"));
  return out;
}

// The transition overlay: a 3x3 grid of small round dots above the bottom right corner, dim
// so that it reads as a busy sign and never as a second preview.
void gecisIsaretleri(eng::GameObject& canvas) {
  auto& gecis = eng::createObject("EkranDegistir", &canvas);
  yerlestir(gecis, {1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 230.0f}, {66.0f, 66.0f});
  gecis.addComponent<EkranDegistir>();
  for (int k = 0; k < 9; ++k) {
    auto& h = eng::createObject("Hucre" + std::to_string(k), &gecis);
    yerlestir(h, {0.0f, 1.0f}, {0.0f, 1.0f}, {static_cast<float>(k % 3) * 24.0f, -static_cast<float>(k / 3) * 24.0f},
              {18.0f, 18.0f});
    resim(h, {0.75f, 0.80f, 0.92f, 0.45f}, 9.0f);
  }
}

// The controls, told once to a first-time player: a card over the middle of the ring that
// takes no touches (the first move plays and closes it).
void ipucuKur(eng::GameObject& canvas) {
  auto& kart = eng::createObject("KontrolIpucu", &canvas);
  yerlestir(kart, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -120.0f}, {940.0f, 520.0f}, false);
  resim(kart, {0.04f, 0.05f, 0.12f, 0.90f}, 36.0f);
  auto& ipucu = canvas.addComponent<KontrolIpucu>();
  ipucu.Kart = &kart;
  auto parca = [&](const char* ad, float y, float h, float boy, bool kalin, glm::vec4 renk) -> eng::Text& {
    auto& g = eng::createObject(ad, &kart);
    yerlestir(g, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, y}, {880.0f, h}, false);
    return yazi(g, "", boy, eng::TextAlign::Center, kalin, renk);
  };
  ipucu.BaslikYazi = &parca("IpucuBaslik", -24.0f, 80.0f, 56.0f, true, kAltin);
  ipucu.MetinYazi = &parca("IpucuMetin", -110.0f, 300.0f, 40.0f, false, kBeyaz);
  ipucu.AltYazi = &parca("IpucuAlt", -430.0f, 60.0f, 32.0f, false, kSoluk);
}

// The play time: a clock face and the time beside it, world objects carried by the camera
// (KameraCercevesi keeps them in the middle of the coin row). Drawn right of the object's
// middle means along its -x (the camera's projection mirrors x).
eng::GameObject& saatKur(eng::GameObject& kamera) {
  auto& saat = eng::createObject("Saat", &kamera);

  auto& ikon = eng::createObject("SaatIkon", &saat);
  ikon.transform().setLocalPosition({1.3f, 0.0f, 0.0f});
  ikon.transform().setLocalScale({0.85f, 0.85f, 1.0f});
  auto& r = ikon.addComponent<eng::MeshRenderer>();
  r.mesh = "quad";
  r.material.mainTexture = eng::loadTexture("ui/saat.png");
  r.material.transparent = true;
  r.material.emission = 1.0f;

  auto& yaziGo = eng::createObject("GecenZamanText", &saat);
  yaziGo.transform().setLocalPosition({-0.55f, 0.0f, 0.0f});
  auto& t = yaziGo.addComponent<eng::WorldText>();
  t.text = "00:00";
  t.height = 0.8f;
  t.color = {1.0f, 1.0f, 1.0f, 0.95f};
  yaziGo.addComponent<GecmisZamanGoster>();
  return saat;
}

// The controls over a replay being watched, in the band along the bottom edge that the
// board leaves free (over the control buttons, which a replay presses by itself): the state
// of the playback over hold, 1x, 2x, 4x and leave, the chosen speed's button lit. They take
// no pointer events themselves (see KayitIzleyici), so a recorded touch where they stand
// still reaches the game.
void izleyiciKur(eng::GameObject& canvas) {
  auto& bant = eng::createObject("Izleyici", &canvas);
  yerlestir(bant, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 8.0f}, {1060.0f, 200.0f});
  resim(bant, {0.02f, 0.03f, 0.08f, 0.88f}, 28.0f);
  auto& iz = bant.addComponent<KayitIzleyici>();
  iz.HizRengi = kIkinciButon;
  iz.SeciliHizRengi = kAltin;
  auto& durum = eng::createObject("IzleDurum", &bant);
  yerlestir(durum, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -6.0f}, {1000.0f, 60.0f});
  iz.DurumYazi = &yazi(durum, "Replay 1x", 44.0f, eng::TextAlign::Center, true, kAltin);
  struct Dugme {
    const char* ad;
    const char* metin;
    float x, genislik;
    glm::vec4 renk;
    eng::Ref<eng::GameObject>* yer;
    eng::Ref<eng::Text>* yazi;
  };
  const Dugme dugmeler[] = {
      {"IzleDuraklat", "Pause", -360.0f, 290.0f, kButon, &iz.DuraklatButon, &iz.DuraklatYazi},
      {"Izle1x", "1x", -125.0f, 150.0f, kIkinciButon, &iz.Hiz1Buton, &iz.Hiz1Yazi},
      {"Izle2x", "2x", 35.0f, 150.0f, kIkinciButon, &iz.Hiz2Buton, &iz.Hiz2Yazi},
      {"Izle4x", "4x", 195.0f, 150.0f, kIkinciButon, &iz.Hiz4Buton, &iz.Hiz4Yazi},
      {"IzleCik", "Leave", 390.0f, 210.0f, kAnaMenu, &iz.CikButon, &iz.CikYazi},
  };
  for (const Dugme& b : dugmeler) {
    // 14 over the band's bottom edge, 110 high.
    auto k = etiketliKutuKur(bant, b.ad, std::string(b.ad) + "Text", b.metin, {0.5f, 0.0f}, {b.x, 69.0f},
                             {b.genislik, 110.0f}, {b.renk, 24.0f, 48.0f});
    *b.yer = &k.kutu;
    if (b.yazi) *b.yazi = &k.yazi;
  }
}

// Who answers the end of the game. At the end: the recording keeps the result (or holds it
// against the replay being watched) and a game played, not watched, hands it to the score
// list and keeps its best score with its replay. A second later: a replay being watched goes
// back to where it was started from, a game played shows the end-of-game advert and leaves
// for the score list.
void oyunSonuBagla(Map& map) {
  OyunKaydi::SahneYukleyici(Ekran::Yukle);
  map.OyunBittiCevaplari.emplace_back([](const OyunSonu& s) {
    OyunKaydi::OyunBitti(s.Puan, s.Seviye, s.Cubuk, s.GecenZaman);
    if (OyunKaydi::Izleniyor()) return;  // nothing is sent for a replay
    GUI_SkorListesi::OyunSonucu = true;
    GUI_SkorListesi::Puan = s.Puan;
    GUI_SkorListesi::Seviye = s.Seviye;
    GUI_SkorListesi::Sure = static_cast<int32_t>(s.GecenZaman);
  });
  // The best score goes with the game's replay (or nowhere, for a replay watched).
  map.EnIyiSkorKaydet = OyunKaydi::EnIyiSkor;
  map.SkorGosterCevaplari.emplace_back([] {
    if (OyunKaydi::Izleniyor()) {
      OyunKaydi::Birak();
      return;
    }
    AdManager::oyunSonuReklami();
    Ekran::Yukle("SkorListesi");
  });
}

// The game's summary and the statistics: a game played, not watched, is added to the
// statistics and its summary kept for the score list (or the menu). Answered before the best
// score is kept, so "new best" compares with the best before this game.
void ozetBagla(Map& map) {
  map.OyunBittiCevaplari.emplace_back([](const OyunSonu& s) {
    if (OyunKaydi::Izleniyor()) return;
    Istatistikler::OyunBitti(s.Puan, s.Seviye, s.Cubuk, s.GecenZaman);
    OyunOzeti::Son = OyunOzeti::Sonuc{s.Puan,
                                      s.Cubuk,
                                      s.Seviye,
                                      static_cast<int32_t>(s.GecenZaman),
                                      Istatistikler::Suren().kazanilanPara,
                                      Tercihler::EnIyiSkor() < s.Puan};
    OyunOzeti::MenudeGoster = false;
  });
}

}  // namespace

void buildOyun() {
  // A normal game is recorded; an armed replay plays back instead, under its own controls.
  const bool izleme = OyunKaydi::SahneKuruldu();
  // This game's own figures start now; a replay's count for nothing.
  Istatistikler::OyunBasladi(izleme);

  // ---- templates (kept out of play under an inactive holder) ----
  auto& sablonlar = eng::createObject("Sablonlar");
  sablonlar.setActive(false);
  auto& ilkKutu = kutu("IlkKutu", &sablonlar, true);
  ilkKutu.transform().setLocalPosition({0.0f, 20.0f, 0.0f});  // opening boxes drop in from above

  // ---- the board ----
  auto& board = eng::createObject("Map");
  auto& map = board.addComponent<Map>();
  oyunSonuBagla(map);
  ozetBagla(map);
  // The ring and its locked boxes change only while the board turns, glides or clears.
  board.addComponent<eng::CachedLayer>();
  auto& silindir = eng::createObject("Silindir", &board);
  silindir.transform().setLocalPosition({0.0f, 8.5f, 0.0f});
  silindir.transform().setLocalScale({kHalkaYaricapi - 0.5f, 18.0f, kHalkaYaricapi - 0.5f});
  auto& silindirR = silindir.addComponent<eng::MeshRenderer>();
  silindirR.mesh = "cylinder";
  silindirR.material.color = {0.12f, 0.14f, 0.22f, 1.0f};

  auto& zirve = eng::createObject("Zirve");
  zirve.transform().setPosition({0.0f, 18.1f, 0.0f});
  zirve.transform().setLocalScale({0.6f, 0.6f, 0.6f});
  auto& zirveR = zirve.addComponent<eng::MeshRenderer>();
  zirveR.mesh = "cube";
  zirveR.material.color = {1.0f, 0.8f, 0.3f, 1.0f};
  zirveR.material.emission = 0.4f;
  zirve.addComponent<Donder>().AciFarki = {45.0f, 0.0f, 0.0f};
  map.Zirve = &zirve;

  // The camera on its stand, which turns it to the piece's columns and frames the ring for
  // the screen (KameraCercevesi): the board's bump moves the camera's local height only.
  auto& ayak = eng::createObject("KameraAyagi");
  ayak.transform().setLocalEulerAngles({0.0f, kKameraAcisi, 0.0f});
  auto& kamera = eng::createObject("Main Camera", &ayak);
  kamera.transform().setLocalPosition({0.0f, kKameraYukseklik, 0.0f});
  kamera.addComponent<eng::Camera>();
  auto& cerceve = ayak.addComponent<KameraCercevesi>();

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
  ipucuKur(canvas);  // under the bar, the shop and the pause menu
  const Arayuz ui = arayuzKur(canvas);
  gecisIsaretleri(canvas);
  if (izleme) izleyiciKur(canvas);

  // ---- the play time: a world-space clock carried by the camera ----
  cerceve.Saat = &saatKur(kamera);

  // ---- sound ----
  sesOyuncusuKur(true);

  // The adverts, for a game started straight into this scene.
  eng::createObject("AdManager").addComponent<AdManager>();

  // ---- the session ----
  auto& oyunGo = eng::createObject("Oyun");
  auto& oyun = oyunGo.addComponent<Oyun>();
  oyun.Nesne = &nesne;
  oyun.IlkKutu = &ilkKutu;
  kaplamalariYukle(oyun);
  oyun.PuanText = ui.puan;
  oyun.SeviyeText = ui.seviye;
  oyun.BekleMenu = ui.bekleMenu;
  oyun.ParaMenu = ui.paraMenu;

  // Input readers last: in a frame where Escape opens the pause menu, the menu's own
  // Escape handler has had its turn already, so one press does not also leave the game.
  auto& kontroller = eng::createObject("Kontroller");
  kontroller.addComponent<Klavye>();
  kontroller.addComponent<FareKaydirma>();
}

}  // namespace velnor
