#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/AdService.h"

namespace velnor {

// The game's two adverts: the rewarded video that pays coins and the end-of-game rewarded
// interstitial. They live in static fields, so they outlast scenes; the first AdManager
// component to start creates and loads them, later ones find them made.
class AdManager : public eng::ComponentOf<AdManager> {
 public:
  void start() override;

  // Shows the coins video when it is loaded, else asks for one.
  static void videoIzleParaKazan();
  // Shows the end-of-game advert when one is held, else asks for one.
  static void oyunSonuReklami();
  // True while the coins video is loaded (the coin counter's button shows it).
  static bool elmasReklamHazir();

 private:
  static const std::string _elmasOdulID;
  static const std::string _oyunBittiID;
  static std::shared_ptr<eng::RewardedAd> elmasAd;
  static std::shared_ptr<eng::RewardedInterstitialAd> oyunBittiAd;

  static void loadOyunSonu();
  static eng::AdRequest createRequest();
  static void OdulKazanildi(eng::RewardedAd& sender, const eng::AdReward& args);
  static const bool sifirlamaKayitli_;
};

}  // namespace velnor
