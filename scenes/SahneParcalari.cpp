/*
 * Builds the interface objects and the sound player that the scenes are made of. Each interface
 * object first gets its rectangle from yerlestir, directly or through tamEkran, and then a text,
 * an image or a button on that same object. etiketliKutuKur combines these steps into a captioned
 * box, and butonKur only adds the button component to such a box. The helpers add components and
 * never look for existing ones, so each is meant to run once per object.
 */
#include "scenes/SahneParcalari.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "fx/Ses.h"
#include "screens/EkranDegistir.h"

namespace velnor::sahne {

eng::UiRect& yerlestir(eng::GameObject& go, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size,
                       bool raycast) {
  auto& r = go.addComponent<eng::UiRect>();
  r.anchor = anchor;
  r.pivot = pivot;
  r.position = position;
  r.size = size;
  r.raycastTarget = raycast;
  return r;
}

eng::UiRect& tamEkran(eng::GameObject& go, bool raycast, glm::vec2 kenar) {
  // With stretch on, the size slot holds the margin instead of a width and height, so {0, 0}
  // matches the parent exactly.
  auto& r = yerlestir(go, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, kenar, raycast);
  r.stretch = true;
  return r;
}

eng::Text& yazi(eng::GameObject& go, const std::string& metin, float boy, eng::TextAlign hiza, bool kalin,
                glm::vec4 renk) {
  auto& t = go.addComponent<eng::Text>();
  t.text = metin;
  t.fontSize = boy;
  t.align = hiza;
  t.bold = kalin;
  t.color = renk;
  return t;
}

eng::Text& tekSatir(eng::Text& t) {
  // A row text written at 40 may shrink as far as 28 before it is cut.
  t.overflow = eng::TextOverflow::Shrink;
  t.minFontSize = 28.0f;  // reference pixels: about 1/38 of the screen's width
  return t;
}

eng::Image& resim(eng::GameObject& go, glm::vec4 renk, float kose) {
  auto& i = go.addComponent<eng::Image>();
  i.color = renk;
  i.cornerRadius = kose;
  return i;
}

eng::GameObject& kanvasKur(glm::vec4 arkaPlan) {
  auto& kanvas = eng::createObject("Canvas");
  tamEkran(kanvas);
  kanvas.addComponent<eng::CanvasGroup>();
  if (arkaPlan.a > 0.0f) resim(kanvas, arkaPlan);
  return kanvas;
}

eng::GameObject& gecisKur(eng::GameObject& kanvas) {
  auto& go = eng::createObject("EkranDegistir", &kanvas);
  yerlestir(go, {1.0f, 0.0f}, {1.0f, 0.0f}, {-40.0f, 40.0f}, {96.0f, 96.0f});
  constexpr float adim = 34.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      auto& hucre = eng::createObject("Hucre" + std::to_string(3 * r + c), &go);
      // The column moves a cell right and the row moves it down, as y grows upwards: cell 0 sits
      // at (-34, 34), cell 8 at (34, -34). Two steps of 34 plus one cell of 28 make 96, the
      // overlay's full side.
      yerlestir(hucre, {0.5f, 0.5f}, {0.5f, 0.5f}, {adim * static_cast<float>(c - 1), adim * static_cast<float>(1 - r)},
                {28.0f, 28.0f});
      resim(hucre, {1.0f, 1.0f, 1.0f, 0.8f}, 5.0f);
    }
  // Added after the loop, so the nine cells are already the first children when the overlay
  // component arrives.
  go.addComponent<EkranDegistir>();
  return go;
}

eng::GameObject& butonKur(eng::GameObject& ebeveyn, const std::string& ad, const std::string& yaziAdi,
                          const std::string& metin, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                          glm::vec4 renk) {
  // Only the colour is given, so the corner radius and caption size keep the defaults of
  // KutuBicimi. The returned struct is temporary, but its members are references, so the box
  // outlives it.
  auto& b = etiketliKutuKur(ebeveyn, ad, yaziAdi, metin, anchor, position, size, {renk}, true).kutu;
  b.addComponent<eng::Button>();
  return b;
}

EtiketliKutu etiketliKutuKur(eng::GameObject& ebeveyn, const std::string& ad, const std::string& yaziAdi,
                             const std::string& metin, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                             const KutuBicimi& bicim, bool dokunulur) {
  auto& b = eng::createObject(ad, &ebeveyn);
  yerlestir(b, anchor, {0.5f, 0.5f}, position, size, dokunulur);
  resim(b, bicim.renk, bicim.kose);
  auto& y = eng::createObject(yaziAdi, &b);
  // The caption covers the whole box but is no raycast target, so a press on the letters goes to
  // the box beneath.
  tamEkran(y);
  // With no size given, a box 130 high gets a caption of 52.
  auto& t = yazi(y, metin, bicim.yaziBoyu > 0.0f ? bicim.yaziBoyu : size.y * 0.4f, eng::TextAlign::Center, true);
  return {b, t};
}

eng::GameObject& sesOyuncusuKur(bool muzikli) {
  auto& go = eng::createObject("Ses");
  std::vector<std::string> klipler = eng::listAssetFolder("sounds", [](const std::string& l) { eng::log(l); });
  if (klipler.empty()) {
    // Assets not built: the same clip names, so cues still resolve (and trace) headless.
    for (const char* ad : {"olmadi", "kaydir", "donder", "hizli", "kon", "yoket", "seviye", "menuac", "menukapat",
                           "tik", "can", "temizle", "bitti"})
      klipler.push_back(std::string("sounds/") + ad + ".wav");
    klipler.push_back("sounds/muzik_dongu.ogg");
  }
  eng::AudioSource* muzik = nullptr;
  for (const auto& yol : klipler) {
    auto klip = eng::loadClip(yol);
    // The word "muzik" in the clip's name is what makes it music, so an effect must not carry it.
    // Without `muzikli` such a clip gets no source at all.
    bool muzikMi = klip->name.find("muzik") != std::string::npos;
    if (muzikMi && !muzikli) continue;
    auto& kaynak = go.addComponent<eng::AudioSource>();
    kaynak.clip = klip;
    if (muzikMi) {
      kaynak.loop = true;
      // The loop starts silent; whoever plays it has to raise the volume.
      kaynak.setVolume(0.0f);
      muzik = &kaynak;
    }
  }
  auto& ses = go.addComponent<Ses>();
  if (muzik) ses.ArkaPlanMuzik1 = muzik;
  return go;
}

}  // namespace velnor::sahne
