// The statistics scene "Istatistik", laid out in Turkish (the screen writes English captions
// over it): the title, the figures in rows of caption and value, the chart of the recent
// scores and the back button.
#include <string>

#include "engine/ui/Button.h"
#include "scenes/Builders.h"
#include "scenes/SahneParcalari.h"
#include "screens/GUI_Istatistik.h"
#include "screens/IstatistikGrafik.h"

namespace velnor {

using namespace sahne;

// Builds the scene top to bottom on one canvas and fills the fields of the GUI_Istatistik
// component along the way. That component is made before the widgets because the caption helper
// and the row table below both point into it.
void buildIstatistik() {
  auto& kanvas = kanvasKur();
  gecisKur(kanvas);
  sesOyuncusuKur(false);

  auto& ekranGo = eng::createObject("GUI_Istatistik", &kanvas);
  auto& ekran = ekranGo.addComponent<GUI_Istatistik>();
  // Pairs a caption with its English wording. Only fixed captions go through here; the value texts
  // start empty and are handed to the screen through its own fields instead.
  auto ingilizce = [&](eng::Text& t, const char* metin) { ekran.Ingilizce.emplace_back(&t, metin); };

  auto& baslik = eng::createObject("IstatistikBaslikText", &kanvas);
  yerlestir(baslik, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -70.0f}, {900.0f, 120.0f});
  ingilizce(yazi(baslik, "İstatistikler", 80.0f, eng::TextAlign::Center, true, kAltin), "Statistics");

  auto& liste = eng::createObject("IstatistikListe", &kanvas);
  // Twelve rows fit: the last starts at -20 - 63 * 11 = -713 and is 60 high, so it ends 773 down
  // in a panel of 790. The panel itself ends at -990, 20 above the chart's panel, so a further row
  // needs both moved or resized.
  yerlestir(liste, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -200.0f}, {1000.0f, 790.0f});
  resim(liste, kPanel, 24.0f);
  struct Satir {
    const char* ad;
    const char* turkce;
    const char* english;
    // Points at the screen's field for this row; the loop stores the row's value text through it.
    eng::Ref<eng::Text>* deger;
  };
  // The order here is the order on screen, and the power-ups must stay last, since the loop picks
  // the wide row by position.
  const Satir satirlar[] = {
      {"IstatistikOyun", "Oynanan oyun", "Games played", &ekran.IstatistikOyun},
      {"IstatistikSure", "Toplam süre", "Total time", &ekran.IstatistikSure},
      {"IstatistikCubuk", "Toplam çubuk", "Total lines", &ekran.IstatistikCubuk},
      {"IstatistikEnIyiPuan", "En iyi skor", "Best score", &ekran.IstatistikEnIyiPuan},
      {"IstatistikEnIyiSeviye", "En iyi seviye", "Best level", &ekran.IstatistikEnIyiSeviye},
      {"IstatistikOrtalama", "Ortalama skor", "Average score", &ekran.IstatistikOrtalama},
      {"IstatistikEnUzun", "En uzun oyun", "Longest game", &ekran.IstatistikEnUzun},
      {"IstatistikParca", "Yerleşen parça", "Pieces placed", &ekran.IstatistikParca},
      {"IstatistikTemizleme", "1 / 2 / 3 / 4+ çubuk", "1 / 2 / 3 / 4+ lines", &ekran.IstatistikTemizleme},
      {"IstatistikKazanilan", "Kazanılan para", "Coins earned", &ekran.IstatistikKazanilan},
      {"IstatistikHarcanan", "Harcanan para", "Coins spent", &ekran.IstatistikHarcanan},
      {"IstatistikGuclar", "Güçler", "Power-ups", &ekran.IstatistikGuclar},
  };
  for (size_t i = 0; i < std::size(satirlar); ++i) {
    const Satir& s = satirlar[i];
    const float y = -20.0f - 63.0f * static_cast<float>(i);
    // The power-ups' line is long and its caption short: it takes more of the row.
    const bool uzun = i + 1 == std::size(satirlar);
    const float etiketBoyu = uzun ? 200.0f : 420.0f;
    auto& etiket = eng::createObject(std::string(s.ad) + "Baslik", &liste);
    yerlestir(etiket, {0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, y}, {etiketBoyu, 60.0f});
    ingilizce(tekSatir(yazi(etiket, s.turkce, 38.0f, eng::TextAlign::Left, false, kSoluk)), s.english);
    auto& deger = eng::createObject(s.ad, &liste);
    // Caption and value share the row with a gap of 40: a 420 caption ends at 450 and its 480 wide
    // value starts at 490; the last row's 200 caption ends at 230 and its 700 wide value starts at
    // 270.
    yerlestir(deger, {1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, y}, {920.0f - etiketBoyu - 20.0f, 60.0f});
    *s.deger = &tekSatir(yazi(deger, "", 40.0f, eng::TextAlign::Right, true));
  }

  // The chart of the recent scores, with its caption and the score of its tallest bar.
  auto& alan = eng::createObject("GrafikAlani", &kanvas);
  yerlestir(alan, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -1010.0f}, {1000.0f, 560.0f});
  resim(alan, kPanel, 24.0f);
  auto& grafikBaslik = eng::createObject("GrafikBaslikText", &alan);
  yerlestir(grafikBaslik, {0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -16.0f}, {560.0f, 56.0f});
  ingilizce(tekSatir(yazi(grafikBaslik, "Son 50 oyunun skorları", 36.0f, eng::TextAlign::Left, false, kSoluk)),
            "Scores of the last 50 games");
  auto& enYuksek = eng::createObject("GrafikEnYuksek", &alan);
  yerlestir(enYuksek, {1.0f, 1.0f}, {1.0f, 1.0f}, {-30.0f, -16.0f}, {360.0f, 56.0f});
  ekran.GrafikEnYuksek = &tekSatir(yazi(enYuksek, "", 36.0f, eng::TextAlign::Right, true, kAltin));
  auto& grafik = eng::createObject("IstatistikGrafik", &alan);
  // Standing 30 above the panel's bottom, the plot reaches up to 470 of 560, which leaves 18 under
  // the header line that ends 72 from the top.
  yerlestir(grafik, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 30.0f}, {940.0f, 440.0f});
  resim(grafik, {1.0f, 1.0f, 1.0f, 0.04f});
  ekran.Grafik = &grafik.addComponent<IstatistikGrafik>();
  auto& bos = eng::createObject("GrafikBosText", &grafik);
  tamEkran(bos);
  ingilizce(yazi(bos, "Henüz oyun yok", 44.0f, eng::TextAlign::Center, false, kSoluk), "No games yet");
  // The screen gets the whole object here, not its text component as with the figures. It is left
  // active by this builder.
  ekran.BosYazi = &bos;

  auto& geri = butonKur(kanvas, "GeriButon", "GeriBtnText", "Ana Menü", {0.5f, 0.0f}, {0.0f, 150.0f},
                        {520.0f, 130.0f});
  // Relies on the label being the button's first child: the result is dereferenced unchecked.
  ingilizce(*geri.child(0).getComponent<eng::Text>(), "Back");
  ekran.GeriButon = geri.getComponent<eng::Button>();
}

}  // namespace velnor
