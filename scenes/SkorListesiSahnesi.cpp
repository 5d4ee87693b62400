#include <string>

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "fx/Ses.h"
#include "online/GUI_SkorListesi.h"
#include "scenes/Builders.h"
#include "screens/EkranDegistir.h"

namespace velnor {

namespace {

const glm::vec4 kArkaPlan{0.07f, 0.09f, 0.16f, 1.0f};
const glm::vec4 kPanel{1.0f, 1.0f, 1.0f, 0.07f};
const glm::vec4 kSatir{1.0f, 1.0f, 1.0f, 0.10f};
const glm::vec4 kAltin{1.0f, 0.82f, 0.30f, 1.0f};
const glm::vec4 kBeyaz{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kButon{0.20f, 0.45f, 0.85f, 1.0f};

eng::UiRect& yerlestir(eng::GameObject& go, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                       glm::vec2 size, bool raycast = false) {
  auto& r = go.addComponent<eng::UiRect>();
  r.anchor = anchor;
  r.pivot = pivot;
  r.position = position;
  r.size = size;
  r.raycastTarget = raycast;
  return r;
}

eng::Text& yazi(eng::GameObject& go, const std::string& metin, float boy, eng::TextAlign hiza,
                bool kalin = false, glm::vec4 renk = kBeyaz) {
  auto& t = go.addComponent<eng::Text>();
  t.text = metin;
  t.fontSize = boy;
  t.align = hiza;
  t.bold = kalin;
  t.color = renk;
  return t;
}

eng::Image& resim(eng::GameObject& go, glm::vec4 renk, float kose = 0.0f) {
  auto& i = go.addComponent<eng::Image>();
  i.color = renk;
  i.cornerRadius = kose;
  return i;
}

// The transition overlay: a small 3x3 grid in the lower right corner, cells in row-major
// order as its first nine children.
void gecisKur(eng::GameObject& kanvas) {
  auto& go = eng::createObject("EkranDegistir", &kanvas);
  yerlestir(go, {1.0f, 0.0f}, {1.0f, 0.0f}, {-40.0f, 40.0f}, {96.0f, 96.0f});
  constexpr float adim = 34.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      auto& hucre = eng::createObject("Hucre" + std::to_string(3 * r + c), &go);
      yerlestir(hucre, {0.5f, 0.5f}, {0.5f, 0.5f},
                {adim * static_cast<float>(c - 1), adim * static_cast<float>(1 - r)}, {28.0f, 28.0f});
      resim(hucre, {1.0f, 1.0f, 1.0f, 0.8f}, 5.0f);
    }
  go.addComponent<EkranDegistir>();
}

// Row 1, which is also the template of rows 2 to 16: rank, name, score, flag.
eng::GameObject& satirSablonu(eng::GameObject& liste) {
  auto& satir = eng::createObject("Sira1Panel", &liste);
  yerlestir(satir, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -15.0f}, {960.0f, 62.0f});
  resim(satir, kSatir, 12.0f);

  auto& sira = eng::createObject("SiraText", &satir);
  yerlestir(sira, {0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, 0.0f}, {120.0f, 60.0f});
  yazi(sira, "1.", 40.0f, eng::TextAlign::Left, true, kAltin);

  auto& isim = eng::createObject("IsimText", &satir);
  yerlestir(isim, {0.0f, 0.5f}, {0.0f, 0.5f}, {250.0f, 0.0f}, {470.0f, 60.0f});
  yazi(isim, "", 40.0f, eng::TextAlign::Left);

  auto& puan = eng::createObject("PuanText", &satir);
  yerlestir(puan, {1.0f, 0.5f}, {1.0f, 0.5f}, {-24.0f, 0.0f}, {220.0f, 60.0f});
  yazi(puan, "", 40.0f, eng::TextAlign::Right, true);

  auto& bayrak = eng::createObject("Bayrak", &satir);
  yerlestir(bayrak, {0.0f, 0.5f}, {0.0f, 0.5f}, {146.0f, 0.0f}, {78.0f, 52.0f});
  resim(bayrak, kBeyaz).preserveAspect = true;
  return satir;
}

}  // namespace

void buildSkorListesi() {
  // The overlay registers first, so a scene change from this screen fades it out.
  auto& kanvas = eng::createObject("Canvas");
  auto& kanvasRect = yerlestir(kanvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
  kanvasRect.stretch = true;
  kanvas.addComponent<eng::CanvasGroup>();
  resim(kanvas, kArkaPlan);
  gecisKur(kanvas);

  auto& sesNesnesi = eng::createObject("Ses");
  auto& tik = sesNesnesi.addComponent<eng::AudioSource>();
  tik.clip = eng::loadClip("sounds/tik.wav");
  sesNesnesi.addComponent<Ses>();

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

  auto& geri = eng::createObject("AnaMenuButon", &kanvas);
  yerlestir(geri, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 140.0f}, {520.0f, 140.0f}, true);
  resim(geri, kButon, 30.0f);
  geri.addComponent<eng::Button>();
  auto& geriYazi = eng::createObject("AnaMenuBtnText", &geri);
  yerlestir(geriYazi, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}).stretch = true;
  yazi(geriYazi, "Ana Menü", 56.0f, eng::TextAlign::Center, true);

  auto& ekran = eng::createObject("GUI_SkorListesi", &kanvas).addComponent<GUI_SkorListesi>();
  ekran.Sira1Panel = &sablon;
  ekran.Yildiz = &yildiz;
  ekran.AnaMenuButon = &geri;
}

}  // namespace velnor
