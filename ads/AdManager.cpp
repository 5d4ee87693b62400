#include "ads/AdManager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/Sifirlama.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "fx/Ses.h"
#include "prefs/Istatistikler.h"
#include "prefs/Tercihler.h"
#include "replay/OyunKaydi.h"

namespace velnor {

const std::string AdManager::_elmasOdulID = VELNOR_AD_UNIT_REWARDED;
const std::string AdManager::_oyunBittiID = VELNOR_AD_UNIT_INTERSTITIAL;
std::shared_ptr<eng::RewardedAd> AdManager::elmasAd;
std::shared_ptr<eng::RewardedInterstitialAd> AdManager::oyunBittiAd;
const bool AdManager::sifirlamaKayitli_ = sifirlamaKaydet([] {
  elmasAd.reset();
  oyunBittiAd.reset();
});

namespace {
eng::AdService* servis() { return eng::engine().ads; }

// An advert's own texts speak the game's language.
void dilVer() {
  if (eng::AdService* s = servis()) s->setLanguage(Tercihler::Dil() == Diller::Turkce ? "tr" : "en");
}

// The amount as the account wrote it: 10, 2.7.
std::string sayi(double d) { return eng::formatDouble(d); }

// The whole coins of a reward, toward zero; an amount no balance can hold adds nothing.
int32_t tamPara(double miktar) {
  if (!std::isfinite(miktar)) return 0;
  const double t = std::trunc(miktar);
  constexpr double enFazla = std::numeric_limits<int32_t>::max();
  if (t > enFazla || t < -enFazla) return 0;
  return static_cast<int32_t>(t);
}
// A failed video is asked for again at once. A service that can no longer load (its network
// gone) reports the failure inside the call that asked, so that answer would ask again from
// within itself without end: a failure that comes back inside our own request is not asked
// for again until the player's next request.
bool istekSuruyor = false;

void yenidenYukle(eng::RewardedAd& ad, const eng::AdRequest& istek) {
  if (istekSuruyor) {
    eng::log("rewarded video: the advert service failed at once; not asked again until the next request");
    return;
  }
  istekSuruyor = true;
  ad.load(istek);
  istekSuruyor = false;
}
}  // namespace

void AdManager::start() {
  // A later showing of the scene (or the other scene's manager) finds the adverts made. A
  // replay being watched asks for none: the next scene of the player's own makes them.
  if (elmasAd || OyunKaydi::Izleniyor()) return;
  eng::AdService* s = servis();
  if (!s) {
    eng::log("no advert service: no adverts this run");
    return;
  }
  elmasAd = s->createRewardedAd(_elmasOdulID);
  elmasAd->userEarnedReward.subscribe(OdulKazanildi);
  // A video that did not load is asked for again at once, for as long as loads fail.
  elmasAd->failedToLoad.subscribe([](eng::RewardedAd& ad, const eng::AdError&) { yenidenYukle(ad, createRequest()); });
  elmasAd->failedToShow.subscribe([](eng::RewardedAd& ad, const eng::AdError&) { yenidenYukle(ad, createRequest()); });
  elmasAd->closed.subscribe([](eng::RewardedAd& ad) {
    eng::log("Reklam kapatıldı!");
    ad.load(createRequest());
  });
  elmasAd->load(createRequest());
  loadOyunSonu();
}

eng::AdRequest AdManager::createRequest() { return eng::AdRequest{}; }

void AdManager::OdulKazanildi(eng::RewardedAd&, const eng::AdReward& args) {
  eng::log("HandleRewardedAdRewarded event received for " + sayi(args.amount) + " " + args.type);
  const int64_t yeni = static_cast<int64_t>(Tercihler::Para()) + tamPara(args.amount);
  constexpr int64_t enFazla = std::numeric_limits<int32_t>::max(), enAz = std::numeric_limits<int32_t>::min();
  const auto para = static_cast<int32_t>(yeni > enFazla ? enFazla : yeni < enAz ? enAz : yeni);
  // A game under way notes the coins with its replay, which pays them again when watched.
  OyunKaydi::OdulNotEt(para - Tercihler::Para());
  Istatistikler::ParaKazanildi(static_cast<int64_t>(para) - Tercihler::Para());
  Tercihler::Para(para);
  Ses::Can();
}

void AdManager::videoIzleParaKazan() {
  // A replay being watched shows no advert: its coins come from the recording.
  if (!elmasAd || OyunKaydi::Izleniyor()) return;
  if (elmasAd->isLoaded()) {
    // The coins come with the reward event; the close that follows loads the next one.
    dilVer();
    elmasAd->show();
    return;
  }
  eng::log("Rewarded reklamımız daha yüklenmedi!!");
  elmasAd->load(createRequest());
}

bool AdManager::elmasReklamHazir() { return elmasAd && elmasAd->isLoaded(); }

void AdManager::loadOyunSonu() {
  eng::AdService* s = servis();
  if (!s) return;
  s->loadRewardedInterstitial(_oyunBittiID, createRequest(),
                              [](std::shared_ptr<eng::RewardedInterstitialAd> ad, const eng::AdError* hata) {
                                if (hata) {
                                  // Not asked for again until the next game over wants one.
                                  oyunBittiAd.reset();
                                  eng::log("Oyun sonu reklamı hata:");
                                  eng::log(hata->toString());
                                  return;
                                }
                                oyunBittiAd = std::move(ad);
                                eng::log("Oyun sonu reklamı yüklendi!");
                              });
}

void AdManager::oyunSonuReklami() {
  if (oyunBittiAd) {
    dilVer();
    oyunBittiAd->show([](const eng::AdReward&) {
      eng::log("Oyun sonu reklamı izlendi");
      loadOyunSonu();
    });
    return;
  }
  eng::log("Oyun sonu reklamı henüz yüklenmedi!!");
  loadOyunSonu();
}

}  // namespace velnor
