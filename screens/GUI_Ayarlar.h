#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace velnor {

// The settings screen: language, inverted controls, on-screen control buttons and the
// display name. Nothing is stored until the save, which then reloads the screen so every
// caption shows in the chosen language.
class GUI_Ayarlar : public eng::ComponentOf<GUI_Ayarlar> {
 public:
  eng::SpritePtr DilAktifCerceve, DilPasifCerceve, Onayli, Onaysiz;
  eng::Ref<eng::Image> BayrakTR, BayrakEN, TersCevir, KontrolButonlari;
  eng::Ref<eng::InputField> Isim;
  bool TRsecildi = true;
  bool tersCevir = false;
  bool butonlariGoster = false;
  eng::Ref<eng::Button> BtnKontrolTers, BtnKontrol, BtnTR, BtnEN, BtnKaydet, BtnGeri;

  void start() override;
  void update() override;
  bool onMessage(std::string_view name) override;

  void KontroluTersCevir();
  void KontrolButonuTik();
  void TR();
  void EN();
  void Kaydet_Click();
  void AnaMenu_Click();
  void IsimKaydet();
  void IsimKaydetSonucu(bool Basarili);
};

}  // namespace velnor
