#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "online/models/Skor.h"

namespace velnor {

class OyunOzeti;

// The main menu: version, best score on this device, the three leaders of the online
// board, and the way to the game, the score list, the settings, a rewarded video or out.
class GUI_AnaMenu : public eng::ComponentOf<GUI_AnaMenu> {
 public:
  // The same in either language.
  static constexpr const char* kEmegiGecenler = "© 2027 Velnor";

  eng::Ref<eng::Image> Bayrak1, Bayrak2, Bayrak3;
  eng::Ref<eng::Text> Isim1, Isim2, Isim3;
  eng::Ref<eng::Text> Puan1, Puan2, Puan3;
  eng::Ref<eng::Text> VersiyonText;
  eng::Ref<eng::Text> OynaButonText, SkorListesiText, AyarButonText, CikisButonText, IstatistikButonText;
  eng::Ref<eng::Text> VideoIzleText;  // caption of the rewarded video's button
  eng::Ref<eng::Text> EnIyiSkor, EnIyiSkorText;
  eng::Ref<eng::Button> BtnOyna, BtnAyarlar, BtnCikis, BtnSkorListesi, BtnReklamIzle, BtnIstatistik;
  // The last game's summary, over the menu when its result could not be sent.
  eng::Ref<eng::GameObject> OzetPenceresi;
  eng::Ref<velnor::OyunOzeti> Ozet;
  eng::Ref<eng::Button> BtnOzetKapat;
  eng::Ref<eng::Text> OzetBaslikText, OzetKapatText;

  void start() override;
  void update() override;

  // The login answer: the player's name on the server and the board's best players.
  void GirisYapildi(const std::string& OyuncuAdi, const std::vector<Skor>& Siralama);

  void Oyna_Click();
  void SkorListesi_Click();
  void Ayarlar_Click();
  void Cikis_Click();
  void Istatistik_Click();
  void OzetKapat_Click();
  void VideoIzleCanKazan_Click();
};

}  // namespace velnor
