/*
 * Builds the settings screen: one canvas with rows for language, reversed controls, control
 * buttons and player name, and the save and back buttons below. Small helpers make each kind of
 * control and hand back the parts the screen needs later; buildAyarlar stores pointers to them in
 * GUI_Ayarlar. No preference is read and no click handler set here, so the real values and
 * behaviour are left to that component.
 */
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "online/Bayrak.h"
#include "scenes/Builders.h"
#include "scenes/SahneParcalari.h"
#include "screens/GUI_Ayarlar.h"

namespace velnor {

using namespace sahne;

namespace {

// Captions share one x and size and differ in height alone, which lines them up in a column. Flags
// and tick boxes get their caption's y; the name field goes 120 below its own.
eng::GameObject& etiket(eng::GameObject& kanvas, const char* ad, const char* metin, float y) {
  auto& go = eng::createObject(ad, &kanvas);
  yerlestir(go, {0.5f, 1.0f}, {0.0f, 0.5f}, {-460.0f, y}, {520.0f, 100.0f});
  yazi(go, metin, 52.0f, eng::TextAlign::Left, false, kSoluk);
  return go;
}

// A button whose image the screen swaps: the tick box's own, or a language button's frame.
struct ResimliButon {
  // Both refer to components on the created object, so the struct can be dropped once their
  // addresses are taken.
  eng::Image& resim;
  eng::Button& buton;
};

// A tick box button; its image shows the ticked or unticked sprite.
ResimliButon onayKutusu(eng::GameObject& kanvas, const char* ad, float y, const eng::SpritePtr& bos) {
  auto& go = eng::createObject(ad, &kanvas);
  yerlestir(go, {0.5f, 1.0f}, {0.5f, 0.5f}, {360.0f, y}, {120.0f, 120.0f}, true);
  auto& img = resim(go, kBeyaz);
  img.sprite = bos;
  return {img, go.addComponent<eng::Button>()};
}

// A language button: the flag, with the frame on top that marks the chosen language.
ResimliButon dilButonu(eng::GameObject& kanvas, const char* ad, const char* cerceveAdi, const char* kod, float x,
                       float y, const eng::SpritePtr& cerceve) {
  auto& go = eng::createObject(ad, &kanvas);
  yerlestir(go, {0.5f, 1.0f}, {0.5f, 0.5f}, {x, y}, {180.0f, 135.0f}, true);
  auto& bayrak = resim(go, kBeyaz);
  bayrak.sprite = Bayrak::getBayrak(kod);
  auto& buton = go.addComponent<eng::Button>();
  // The frame is a child of the flag, so it follows the button; at 220 by 220 against 180 by 135
  // it reaches past the flag's edges.
  auto& c = eng::createObject(cerceveAdi, &go);
  yerlestir(c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 220.0f});
  auto& img = resim(c, kBeyaz);
  img.sprite = cerceve;
  // The frame's image, not the flag's: the flag stays the same and the frame shows the choice.
  return {img, buton};
}

}  // namespace

// The settings screen, laid out in Turkish with the Turkish frame active and both boxes
// unticked; the screen changes what differs.
void buildAyarlar() {
  auto& kanvas = kanvasKur();
  gecisKur(kanvas);
  sesOyuncusuKur(false);

  auto& ui = eng::createObject("GUI_Ayarlar", &kanvas);
  auto& ay = ui.addComponent<GUI_Ayarlar>();
  // Loaded before the controls, since dilButonu and onayKutusu take these sprites as their first
  // look.
  ay.DilAktifCerceve = eng::loadSprite("ui/dil_aktif.png");
  ay.DilPasifCerceve = eng::loadSprite("ui/dil_pasif.png");
  ay.Onayli = eng::loadSprite("ui/onayli.png");
  ay.Onaysiz = eng::loadSprite("ui/onaysiz.png");

  auto& bas = eng::createObject("BaslikText", &kanvas);
  yerlestir(bas, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -90.0f}, {900.0f, 140.0f});
  yazi(bas, "Ayarlar", 84.0f, eng::TextAlign::Center, true, kAltin);

  etiket(kanvas, "DilText", "Dil:", -380.0f);
  const auto tr = dilButonu(kanvas, "BtnTR", "BayrakTR", "TR", 120.0f, -380.0f, ay.DilAktifCerceve);
  const auto en = dilButonu(kanvas, "BtnEN", "BayrakEN", "UK", 360.0f, -380.0f, ay.DilPasifCerceve);
  ay.BayrakTR = &tr.resim;
  ay.BayrakEN = &en.resim;
  ay.BtnTR = &tr.buton;
  ay.BtnEN = &en.buton;

  etiket(kanvas, "TersCevirText", "Ters Kontrol:", -600.0f);
  const auto ters = onayKutusu(kanvas, "BtnKontrolTers", -600.0f, ay.Onaysiz);
  ay.TersCevir = &ters.resim;
  ay.BtnKontrolTers = &ters.buton;

  tekSatir(*etiket(kanvas, "KontrolButonText", "Kontrol Butonları:", -780.0f).getComponent<eng::Text>());
  const auto kontrol = onayKutusu(kanvas, "BtnKontrol", -780.0f, ay.Onaysiz);
  ay.KontrolButonlari = &kontrol.resim;
  ay.BtnKontrol = &kontrol.buton;

  etiket(kanvas, "IsimText", "İsim:", -960.0f);
  auto& alan = eng::createObject("Isim", &kanvas);
  yerlestir(alan, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, -1080.0f}, {920.0f, 120.0f}, true);
  resim(alan, kSatir, 20.0f);
  auto& alanYazi = eng::createObject("IsimAlanText", &alan);
  tamEkran(alanYazi, false, {-40.0f, 0.0f});
  tekSatir(yazi(alanYazi, "", 52.0f, eng::TextAlign::Left));
  auto& alanBilesen = alan.addComponent<eng::InputField>();
  alanBilesen.characterLimit = 32;  // what the score server keeps of a name
  ay.Isim = &alanBilesen;

  auto& kaydet = butonKur(kanvas, "BtnKaydet", "KaydetBtnText", "Kaydet", {0.5f, 0.0f}, {0.0f, 380.0f}, {620.0f, 150.0f});
  // butonKur returns the whole object, so the button component is looked up on it, unlike the
  // helpers above that return it directly.
  ay.BtnKaydet = kaydet.getComponent<eng::Button>();
  auto& geri =
      butonKur(kanvas, "BtnGeri", "GeriText", "Geri", {0.5f, 0.0f}, {0.0f, 200.0f}, {620.0f, 130.0f}, kIkinciButon);
  ay.BtnGeri = geri.getComponent<eng::Button>();
}

}  // namespace velnor
