/*
 * Shows the stored statistics as texts and the recent scores as a chart. All of it happens once in
 * start, from a single read of Istatistikler, so the figures don't change while the screen is
 * open. After that the screen only waits for the back button or Escape, which share Geri_Click.
 */
#include "screens/GUI_Istatistik.h"

#include <algorithm>
#include <string>

#include "common/Arayuz.h"
#include "common/Tool.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "fx/Ses.h"
#include "prefs/Istatistikler.h"
#include "prefs/Tercihler.h"
#include "screens/Ekran.h"
#include "screens/EkranDegistir.h"
#include "screens/IstatistikGrafik.h"

namespace velnor {

namespace {

void yaz(const eng::Ref<eng::Text>& t, const std::string& metin) {
  if (eng::Text* p = t.get()) p->text = metin;
}

// The narrowing to float keeps whole seconds exact up to 16,777,216, about 194 days of play.
std::string sure(double saniye) { return Tool::getZamanStr(static_cast<float>(saniye)); }

}  // namespace

void GUI_Istatistik::start() {
  bagla(GeriButon, [this] { Geri_Click(); });
  if (auto* gecis = EkranDegistir::aktifEkran.get()) gecis->Goster();
  const bool ingilizce = Tercihler::Dil() == Diller::Ingilizce;
  if (ingilizce)
    for (auto& [t, metin] : Ingilizce) yaz(t, metin);

  const Istatistik& s = Istatistikler::Oku();
  const bool oynandi = s.oyunSayisi > 0;
  yaz(IstatistikOyun, std::to_string(s.oyunSayisi));
  yaz(IstatistikSure, sure(s.toplamSure));
  yaz(IstatistikCubuk, std::to_string(s.toplamCubuk));
  // Bests and averages mean nothing before the first game.
  yaz(IstatistikEnIyiPuan, oynandi ? std::to_string(s.enIyiPuan) : "-");
  yaz(IstatistikEnIyiSeviye, oynandi ? std::to_string(s.enIyiSeviye) : "-");
  yaz(IstatistikOrtalama, oynandi ? std::to_string(s.OrtalamaPuan()) : "-");
  yaz(IstatistikEnUzun, sure(s.enUzunOyun));
  yaz(IstatistikParca, std::to_string(s.parcalar));
  std::string temizleme;
  // The separator goes before each count but the first, so counts of 5, 2 and 0 read "5 / 2 / 0".
  for (size_t i = 0; i < s.temizlemeler.size(); ++i) temizleme += (i ? " / " : "") + std::to_string(s.temizlemeler[i]);
  yaz(IstatistikTemizleme, temizleme);
  yaz(IstatistikKazanilan, std::to_string(s.kazanilanPara));
  yaz(IstatistikHarcanan, std::to_string(s.harcananPara));
  // The shop's four, in its order, by the names a player reads there.
  struct Guc {
    // The key in `guclar`, which must match the stored one; the player sees only the other two
    // names.
    const char* ad;
    const char* turkce;
    const char* english;
  };
  std::string guclar;
  for (const Guc& g : {Guc{"ParaliCubuk", "Çubuk", "Bar"}, Guc{"ParaliNokta", "Nokta", "Dot"},
                       Guc{"Deprem", "Deprem", "Quake"}, Guc{"Temizle", "Temizle", "Clear"}}) {
    // A power never recorded has no entry and counts as 0, so all four are listed, as in "Bar 3
    // Dot 0  Quake 1  Clear 0".
    const auto it = s.guclar.find(g.ad);
    guclar += std::string(guclar.empty() ? "" : "  ") + (ingilizce ? g.english : g.turkce) + " " +
              std::to_string(it == s.guclar.end() ? 0 : it->second);
  }
  yaz(IstatistikGuclar, guclar);

  std::vector<int32_t> puanlar;
  for (const OyunSatiri& o : s.sonOyunlar) puanlar.push_back(o.puan);
  // Has to come before the maximum is worked out below, which asks the chart for its scores.
  if (IstatistikGrafik* g = Grafik.get()) g->Ciz(puanlar);
  if (eng::GameObject* b = BosYazi.get()) b->setActive(puanlar.empty());
  int32_t enYuksek = 0;
  // Taken from the scores the chart reports, so that the caption fits its tallest bar; with no
  // chart wired, the full list serves instead.
  for (int32_t p : Grafik.get() ? Grafik->Puanlar() : puanlar) enYuksek = std::max(enYuksek, p);
  // With no games the caption is left empty instead of showing a top score of 0.
  yaz(GrafikEnYuksek, puanlar.empty() ? std::string() : (ingilizce ? "Top " : "En yüksek ") + std::to_string(enYuksek));
}

void GUI_Istatistik::update() {
  if (eng::input().keyDown(eng::Key::Escape)) Geri_Click();
}

void GUI_Istatistik::Geri_Click() {
  eng::log("GERİ");
  Ses::ButonTik();
  Ekran::Yukle("Menu");
}

}  // namespace velnor
