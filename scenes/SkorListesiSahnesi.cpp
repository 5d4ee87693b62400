#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "online/GUI_SkorListesi.h"
#include "online/OyunOzeti.h"
#include "scenes/Builders.h"
#include "scenes/OzetParcasi.h"
#include "scenes/SahneParcalari.h"
#include "screens/Ekran.h"

namespace velnor {

using namespace sahne;

namespace {

// Row 1, which is also the template of rows 2 to 16: rank, name, score, flag.
eng::GameObject& satirSablonu(eng::GameObject& liste) {
  auto& satir = eng::createObject("Sira1Panel", &liste);
  yerlestir(satir, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -15.0f}, {960.0f, 62.0f});
  resim(satir, kSatir, 12.0f);

  auto& sira = eng::createObject("SiraText", &satir);
  yerlestir(sira, {0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, 0.0f}, {120.0f, 60.0f});
  tekSatir(yazi(sira, "1.", 40.0f, eng::TextAlign::Left, true, kAltin));

  auto& isim = eng::createObject("IsimText", &satir);
  yerlestir(isim, {0.0f, 0.5f}, {0.0f, 0.5f}, {250.0f, 0.0f}, {460.0f, 60.0f});  // clear of the score's cell
  tekSatir(yazi(isim, "", 40.0f, eng::TextAlign::Left));

  auto& puan = eng::createObject("PuanText", &satir);
  yerlestir(puan, {1.0f, 0.5f}, {1.0f, 0.5f}, {-24.0f, 0.0f}, {220.0f, 60.0f});
  tekSatir(yazi(puan, "", 40.0f, eng::TextAlign::Right, true));

  auto& bayrak = eng::createObject("Bayrak", &satir);
  yerlestir(bayrak, {0.0f, 0.5f}, {0.0f, 0.5f}, {146.0f, 0.0f}, {78.0f, 52.0f});
  resim(bayrak, kBeyaz).preserveAspect = true;

  // The mark of the player's own row: a gold edge, shown by the screen.
  auto& isaret = eng::createObject("SenIsareti", &satir);
  yerlestir(isaret, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {12.0f, 62.0f});
  resim(isaret, kAltin, 6.0f);
  isaret.setActive(false);
  return satir;
}

}  // namespace

void buildSkorListesi() {
  // The overlay registers first, so a scene change from this screen fades it out.
  auto& kanvas = kanvasKur();
  gecisKur(kanvas);

  sesOyuncusuKur(false);

  // Turkish layout; the screen writes English captions over it when needed.
  auto& baslik = eng::createObject("SkorListesiBaslikText", &kanvas);
  yerlestir(baslik, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -90.0f}, {900.0f, 130.0f});
  yazi(baslik, "Skor Listesi", 80.0f, eng::TextAlign::Center, true, kAltin);

  auto& yildiz = eng::createObject("Yıldız", &kanvas);
  yerlestir(yildiz, {0.5f, 1.0f}, {0.5f, 0.5f}, {-440.0f, -155.0f}, {100.0f, 100.0f});
  resim(yildiz, kBeyaz).sprite = eng::loadSprite("ui/yildiz.png");

  auto& liste = eng::createObject("Liste", &kanvas);
  yerlestir(liste, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -260.0f}, {1000.0f, 1150.0f});
  resim(liste, kPanel, 24.0f);
  auto& sablon = satirSablonu(liste);

  // Under the list, in game-result mode: the summary of the game just played.
  auto& ozet = ozetKur(kanvas, {0.5f, 1.0f}, {0.0f, -1425.0f});

  // Side by side at the bottom, under the summary (the screen centres the first when the
  // second is not shown), both clear of the transition grid in the corner.
  auto& geri = butonKur(kanvas, "AnaMenuButon", "AnaMenuBtnText", "Ana Menü", {0.5f, 0.0f}, {-210.0f, 150.0f},
                        {380.0f, 130.0f});

  // Shown by the screen when the best game has a replay.
  auto& izle = butonKur(kanvas, "IzleButon", "IzleBtnText", "İzle", {0.5f, 0.0f}, {210.0f, 150.0f}, {380.0f, 130.0f},
                        kIkinciButon);

  auto& ekran = eng::createObject("GUI_SkorListesi", &kanvas).addComponent<GUI_SkorListesi>();
  ekran.IzleButon = &izle;
  ekran.Sira1Panel = &sablon;
  ekran.Yildiz = &yildiz;
  ekran.AnaMenuButon = &geri;
  ekran.EkranYukle = Ekran::Yukle;
  ekran.Ozet = &ozet;
}

}  // namespace velnor
