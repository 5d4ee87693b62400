/*
 * Builds the game summary panel as a tree of objects and hands back its OyunOzeti component,
 * already wired to the texts it needs. Titles are created in Turkish and listed in Ingilizce with
 * their English wording; the value texts start at "0" and are reached through the component's own
 * references. Panel and badge both end up inactive, so a caller has to activate the panel to show
 * it.
 */
#include "scenes/OzetParcasi.h"

#include <string>

#include "engine/ui/Panel.h"
#include "online/OyunOzeti.h"
#include "scenes/SahneParcalari.h"

namespace velnor::sahne {

namespace {

const glm::vec4 kRekorYazi{0.10f, 0.07f, 0.02f, 1.0f};

// Anchor and pivot are both the parent's top left corner, so `konum` runs right with positive x
// and down with negative y.
eng::Text& kutuYazisi(eng::GameObject& ebeveyn, const std::string& ad, const std::string& metin, glm::vec2 konum,
                      glm::vec2 boyut, float punto, bool kalin, glm::vec4 renk) {
  auto& go = eng::createObject(ad, &ebeveyn);
  yerlestir(go, {0.0f, 1.0f}, {0.0f, 1.0f}, konum, boyut);
  return tekSatir(yazi(go, metin, punto, eng::TextAlign::Left, kalin, renk));
}

}  // namespace

OyunOzeti& ozetKur(eng::GameObject& ebeveyn, glm::vec2 anchor, glm::vec2 konum) {
  auto& panel = eng::createObject("OyunOzeti", &ebeveyn);
  yerlestir(panel, anchor, {0.5f, 1.0f}, konum, {1000.0f, 240.0f});
  resim(panel, kSatir, 24.0f);
  panel.addComponent<eng::Panel>();
  auto& ozet = panel.addComponent<OyunOzeti>();
  auto ingilizce = [&](eng::Text& t, const char* metin) { ozet.Ingilizce.emplace_back(&t, metin); };

  ingilizce(kutuYazisi(panel, "OzetPuanBaslik", "Puan", {36.0f, -18.0f}, {330.0f, 44.0f}, 34.0f, false, kSoluk), "Score");
  ozet.OzetPuan = &kutuYazisi(panel, "OzetPuan", "0", {36.0f, -64.0f}, {340.0f, 86.0f}, 80.0f, true, kAltin);

  auto& rekor = eng::createObject("YeniRekor", &panel);
  // Measured from the bottom left: the badge covers 18 to 74 above the panel's bottom edge, while
  // the score box ends at 90 (240 - 64 - 86).
  yerlestir(rekor, {0.0f, 0.0f}, {0.0f, 0.0f}, {36.0f, 18.0f}, {300.0f, 56.0f});
  resim(rekor, kAltin, 28.0f);
  rekor.addComponent<eng::Panel>();
  auto& rekorYazi = eng::createObject("YeniRekorText", &rekor);
  tamEkran(rekorYazi);
  ingilizce(tekSatir(yazi(rekorYazi, "YENİ REKOR!", 32.0f, eng::TextAlign::Center, true, kRekorYazi)), "NEW BEST!");
  rekor.setActive(false);
  ozet.YeniRekor = &rekor;

  struct Hucre {
    const char* ad;
    const char* turkce;
    const char* english;
    // Points at the component's own reference, so the loop can fill a different field on each
    // pass.
    eng::Ref<eng::Text>* deger;
  };
  const Hucre hucreler[] = {{"OzetCubuk", "Çubuk", "Lines", &ozet.OzetCubuk},
                            {"OzetSeviye", "Seviye", "Level", &ozet.OzetSeviye},
                            {"OzetSure", "Süre", "Time", &ozet.OzetSure},
                            {"OzetPara", "Para", "Coins", &ozet.OzetPara}};
  for (int i = 0; i < 4; ++i) {
    const Hucre& h = hucreler[i];
    // Column is i % 2, row is i / 2: i = 3 gives (700, -124). A value box ends 100 below its
    // cell's top, leaving 8 before the next row.
    const glm::vec2 kose{400.0f + 300.0f * static_cast<float>(i % 2), -16.0f - 108.0f * static_cast<float>(i / 2)};
    ingilizce(kutuYazisi(panel, std::string(h.ad) + "Baslik", h.turkce, kose, {280.0f, 38.0f}, 30.0f, false, kSoluk),
              h.english);
    *h.deger = &kutuYazisi(panel, h.ad, "0", kose + glm::vec2(0.0f, -42.0f), {280.0f, 58.0f}, 48.0f, true, kBeyaz);
  }
  panel.setActive(false);
  return ozet;
}

}  // namespace velnor::sahne
