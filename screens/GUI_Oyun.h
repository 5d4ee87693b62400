#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace velnor {

// The play screen's interface: the in-game bar's switches, the four on-screen control
// buttons and the pause menu (its switches, score, time, continue and main menu). Keeps no
// state: icons and buttons follow the preferences, the pause state is the session's.
class GUI_Oyun : public eng::ComponentOf<GUI_Oyun> {
 public:
  static constexpr float kOynamaSuresi = 0.35f;  // the wobble of a shown control button
  static constexpr float kOynamaZ = 6.0f;

  eng::Ref<eng::GameObject> MenuPanel;
  eng::Ref<eng::Text> PuanText, ZamanText;
  eng::Ref<eng::GameObject> Sol, Sag, Indir, Dondur;
  eng::Ref<eng::Button> ButonMenu, ButonMuzik, ButtonKontrolDegistir;
  eng::Ref<eng::Button> ButonDondur, ButonSol, ButonSag, ButonIndir;
  eng::Ref<eng::Button> ButonBMMuzik, ButonBMKontrolDegistir, ButonBMSes, ButonBMDevam, ButonBMAnaMenu;
  eng::SpritePtr KontrolAcik, KontrolKapali, MuzikAcik, MuzikKapali, SesAcik, SesKapali;

  void start() override;
  void update() override;
  bool onMessage(std::string_view name) override;

  void GosterGizle();
  void Menu_Click();
  void Kontrol_Click();
  void Ses_Click();
  void Muzik_Click();
  void Donder_Click();
  void Sol_Click();
  void Sag_Click();
  void Indir_Click();
  void BekleMenuDevam();
  void AnaMenu();
  void MenuyeDon();
};

}  // namespace velnor
