#include "ads/AdManager.h"
#include "ads/IARManager.h"
#include "ads/OylamaPaneli.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "fx/LogoEfekt.h"
#include "online/OyunOzeti.h"
#include "scenes/Builders.h"
#include "scenes/OzetParcasi.h"
#include "scenes/SahneParcalari.h"
#include "screens/GUI_AnaMenu.h"
#include "shop/ParaGosterge.h"

namespace velnor {

using namespace sahne;

namespace {

// Half the reference height: the buttons' places below were laid out from the middle.
constexpr float kMenuOrtasi = 960.0f;

// The rating prompt's open button, in the top corner.
IARManager& oylaButonuKur(eng::GameObject& kanvas) {
  auto& iarGo = eng::createObject("IARManager", &kanvas);
  auto& iar = iarGo.addComponent<IARManager>();
  auto& oyla = butonKur(kanvas, "oylaButon", "oylaButonText", "★", {1.0f, 1.0f}, {-90.0f, -90.0f}, {120.0f, 120.0f},
                        kIkinciButon);
  iar.oylaButon = oyla.getComponent<eng::Button>();
  return iar;
}

// A window over the whole menu: a dimmed, pointer-taking panel and a rounded box of `boyut`
// at its centre.
struct Pencere {
  eng::GameObject& perde;
  eng::GameObject& kutu;
};
Pencere pencereKur(eng::GameObject& kanvas, const char* ad, const char* kutuAdi, glm::vec2 boyut) {
  auto& perde = eng::createObject(ad, &kanvas);
  tamEkran(perde, true);
  resim(perde, {0.02f, 0.03f, 0.08f, 0.85f});
  perde.addComponent<eng::Panel>();
  auto& kutu = eng::createObject(kutuAdi, &perde);
  yerlestir(kutu, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, boyut);
  resim(kutu, {0.1f, 0.12f, 0.25f, 0.97f}, 40.0f);
  return {perde, kutu};
}

// The rating prompt's panel over the whole menu, laid out in English (the panel writes
// Turkish texts over it).
void oylaPaneliKur(eng::GameObject& kanvas, IARManager& iar) {
  auto [panel, kutu] = pencereKur(kanvas, "oylaPanel", "OylaKutu", {860.0f, 640.0f});
  auto& mesaj = eng::createObject("MesajText", &kutu);
  yerlestir(mesaj, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -60.0f}, {760.0f, 300.0f});
  auto& paneli = panel.addComponent<OylamaPaneli>();
  paneli.iar = &iar;
  paneli.MesajText = &yazi(mesaj, "If you enjoy Velnor, please take a moment to rate it!", 54.0f, eng::TextAlign::Center);
  auto& rate = butonKur(kutu, "RateButon", "OylaText", "Rate", {0.5f, 0.0f}, {-190.0f, 110.0f}, {330.0f, 130.0f}, kButon);
  paneli.RateButon = rate.getComponent<eng::Button>();
  paneli.OylaText = rate.child(0).getComponent<eng::Text>();
  auto& kapat =
      butonKur(kutu, "CloseButon", "KapatText", "Close", {0.5f, 0.0f}, {190.0f, 110.0f}, {330.0f, 130.0f}, kIkinciButon);
  paneli.CloseButon = kapat.getComponent<eng::Button>();
  paneli.KapatText = kapat.child(0).getComponent<eng::Text>();
  iar.oylaPanel = &panel;
}

// The last game's summary over the whole menu, for a result that could not be sent: a
// title, the summary, the line that says why, and a button that closes it.
void ozetPenceresiKur(eng::GameObject& kanvas, GUI_AnaMenu& menu) {
  auto [pencere, kutu] = pencereKur(kanvas, "OzetPenceresi", "OzetKutu", {1040.0f, 640.0f});
  auto& baslik = eng::createObject("OzetBaslikText", &kutu);
  yerlestir(baslik, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {960.0f, 90.0f});
  menu.OzetBaslikText = &yazi(baslik, "Oyun Bitti", 64.0f, eng::TextAlign::Center, true, kAltin);
  auto& ozet = ozetKur(kutu, {0.5f, 1.0f}, {0.0f, -125.0f});
  auto& sunucuYok = eng::createObject("SunucuYokText", &kutu);
  yerlestir(sunucuYok, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -378.0f}, {960.0f, 56.0f});
  ozet.Ingilizce.emplace_back(&tekSatir(yazi(sunucuYok, "Sunucuya ulaşılamadı: skor gönderilmedi.", 36.0f,
                                              eng::TextAlign::Center, false, kSoluk)),
                              "No connection: the score was not sent.");
  ozet.SunucuYok = &sunucuYok;
  auto& kapat = butonKur(kutu, "OzetKapatButon", "OzetKapatText", "Tamam", {0.5f, 0.0f}, {0.0f, 100.0f},
                         {420.0f, 120.0f}, kButon);
  menu.BtnOzetKapat = kapat.getComponent<eng::Button>();
  menu.OzetKapatText = kapat.child(0).getComponent<eng::Text>();
  menu.OzetPenceresi = &pencere;
  menu.Ozet = &ozet;
  pencere.setActive(false);
}

}  // namespace

// The main menu, laid out in Turkish; the screen writes English captions over it.
void buildMenu() {
  auto& kanvas = kanvasKur();
  gecisKur(kanvas);
  sesOyuncusuKur(false);

  auto& logo = eng::createObject("Logo", &kanvas);
  yerlestir(logo, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f}, {900.0f, 450.0f});
  resim(logo, kBeyaz).sprite = eng::loadSprite("ui/logo.png");
  logo.addComponent<LogoEfekt>();

  // The three leaders of the online board.
  auto& liderler = eng::createObject("Liderler", &kanvas);
  yerlestir(liderler, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -560.0f}, {960.0f, 330.0f});
  resim(liderler, kPanel, 24.0f);
  auto& ui = eng::createObject("GUI_AnaMenu", &kanvas);
  auto& menu = ui.addComponent<GUI_AnaMenu>();
  eng::Ref<eng::Image>* bayraklar[] = {&menu.Bayrak1, &menu.Bayrak2, &menu.Bayrak3};
  eng::Ref<eng::Text>* isimler[] = {&menu.Isim1, &menu.Isim2, &menu.Isim3};
  eng::Ref<eng::Text>* puanlar[] = {&menu.Puan1, &menu.Puan2, &menu.Puan3};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    auto& satir = eng::createObject("Lider" + n, &liderler);
    yerlestir(satir, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -20.0f - 100.0f * static_cast<float>(i)}, {920.0f, 90.0f});
    resim(satir, kSatir, 14.0f);
    auto& sira = eng::createObject("Sira" + n, &satir);
    yerlestir(sira, {0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, 0.0f}, {80.0f, 80.0f});
    tekSatir(yazi(sira, n + ".", 44.0f, eng::TextAlign::Left, true, kAltin));
    auto& bayrak = eng::createObject("Bayrak" + n, &satir);
    yerlestir(bayrak, {0.0f, 0.5f}, {0.0f, 0.5f}, {110.0f, 0.0f}, {90.0f, 60.0f});
    auto& b = resim(bayrak, kBeyaz);
    b.preserveAspect = true;
    b.enabled = false;  // shown once a flag arrives
    *bayraklar[i] = &b;
    auto& isim = eng::createObject("Isim" + n, &satir);
    yerlestir(isim, {0.0f, 0.5f}, {0.0f, 0.5f}, {230.0f, 0.0f}, {440.0f, 80.0f});
    *isimler[i] = &tekSatir(yazi(isim, "-", 44.0f, eng::TextAlign::Left));
    auto& puan = eng::createObject("Puan" + n, &satir);
    yerlestir(puan, {1.0f, 0.5f}, {1.0f, 0.5f}, {-24.0f, 0.0f}, {220.0f, 80.0f});
    *puanlar[i] = &tekSatir(yazi(puan, "", 44.0f, eng::TextAlign::Right, true));
  }

  auto& enIyiBaslik = eng::createObject("EnIyiSkorText", &kanvas);
  yerlestir(enIyiBaslik, {0.5f, 1.0f}, {1.0f, 0.5f}, {60.0f, -930.0f}, {520.0f, 80.0f});
  menu.EnIyiSkorText = &yazi(enIyiBaslik, "En İyi Skor:", 50.0f, eng::TextAlign::Right, false, kSoluk);
  auto& enIyi = eng::createObject("EnIyiSkor", &kanvas);
  yerlestir(enIyi, {0.5f, 1.0f}, {0.0f, 0.5f}, {80.0f, -930.0f}, {400.0f, 80.0f});
  menu.EnIyiSkor = &yazi(enIyi, "0", 56.0f, eng::TextAlign::Left, true, kAltin);

  struct Dugme {
    const char* ad;
    const char* yaziAdi;
    const char* metin;
    float y, h;
    glm::vec4 renk;
    eng::Ref<eng::Button>* buton;
    eng::Ref<eng::Text>* yazi;
  };
  const Dugme dugmeler[] = {
      {"BtnOyna", "OynaButonText", "Oyna", -110.0f, 160.0f, kButon, &menu.BtnOyna, &menu.OynaButonText},
      {"BtnSkorListesi", "SkorListesiText", "Skor Listesi", -265.0f, 115.0f, kIkinciButon, &menu.BtnSkorListesi,
       &menu.SkorListesiText},
      {"BtnIstatistik", "IstatistikButonText", "İstatistikler", -390.0f, 115.0f, kIkinciButon, &menu.BtnIstatistik,
       &menu.IstatistikButonText},
      {"BtnAyarlar", "AyarButonText", "Ayarlar", -515.0f, 115.0f, kIkinciButon, &menu.BtnAyarlar, &menu.AyarButonText},
      {"BtnReklamIzle", "VideoIzleText", "Video İzle", -640.0f, 115.0f, kIkinciButon, &menu.BtnReklamIzle, &menu.VideoIzleText},
      {"BtnCikis", "CikisButonText", "Çıkış", -765.0f, 115.0f, kIkinciButon, &menu.BtnCikis, &menu.CikisButonText},
  };
  for (const auto& d : dugmeler) {
    // From the top, as the best score over them: a tall screen leaves its room at the bottom.
    auto& b = butonKur(kanvas, d.ad, d.yaziAdi, d.metin, {0.5f, 1.0f}, {0.0f, d.y - kMenuOrtasi}, {680.0f, d.h}, d.renk);
    *d.buton = b.getComponent<eng::Button>();
    *d.yazi = b.child(0).getComponent<eng::Text>();
  }
  auto& para = eng::createObject("ParaIkon", &menu.BtnReklamIzle->gameObject());
  yerlestir(para, {1.0f, 0.5f}, {1.0f, 0.5f}, {-30.0f, 0.0f}, {90.0f, 90.0f});
  resim(para, kBeyaz).sprite = eng::loadSprite("ui/para.png");

  // The player's coins, top left (the rating button stands top right).
  auto& sayac = eng::createObject("ParaGosterge", &kanvas);
  yerlestir(sayac, {0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -30.0f}, {250.0f, 90.0f});
  resim(sayac, kPanel, 45.0f);
  auto& paraIkon = eng::createObject("ParaIkon", &sayac);
  yerlestir(paraIkon, {0.0f, 0.5f}, {0.0f, 0.5f}, {12.0f, 0.0f}, {66.0f, 66.0f});
  resim(paraIkon, kBeyaz).sprite = eng::loadSprite("ui/para.png");
  auto& paraYazi = eng::createObject("paraText", &sayac);
  yerlestir(paraYazi, {0.0f, 0.5f}, {0.0f, 0.5f}, {90.0f, 0.0f}, {150.0f, 76.0f});
  sayac.addComponent<ParaGosterge>().paraText = &tekSatir(yazi(paraYazi, "0", 50.0f, eng::TextAlign::Left, true, kAltin));

  auto& versiyon = eng::createObject("VersiyonText", &kanvas);
  yerlestir(versiyon, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 20.0f}, {1000.0f, 100.0f});
  menu.VersiyonText = &yazi(versiyon, "", 30.0f, eng::TextAlign::Center, false, kSoluk);

  // Later siblings are drawn over earlier ones and take the pointer first: the summary's
  // window covers every piece of the menu, the rating panel (which may open by itself)
  // covers the window too.
  auto& iar = oylaButonuKur(kanvas);
  ozetPenceresiKur(kanvas, menu);

  eng::createObject("AdManager").addComponent<AdManager>();
  oylaPaneliKur(kanvas, iar);
}

}  // namespace velnor
