#pragma once
// The desktop's advert network: a local stand-in for the phone's advert SDK that a player
// can watch. Loads take a while and sometimes find no advert; a shown advert covers the
// game in the window with a countdown and a close button; a rewarded video watched to the
// end pays. Like the SDK, it answers from a thread of its own; the answers reach the game
// through the engine's frame queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/FrameQueue.h"
#include "engine/platform/AdService.h"

namespace eng {

struct DesktopAdSettings {
  double fillRate = 0.8;          // share of loads that find an advert (0 .. 1)
  double loadSeconds = 1.5;       // how long a load takes
  double rewardAmount = 10.0;     // what a rewarded video watched to the end pays
  std::string rewardType = "coins";
  // What a rewarded interstitial watched to the end pays: nothing unless the account says
  // so (its reward callback still comes, with this amount).
  double interstitialReward = 0.0;
  double videoSeconds = 15.0;     // length of a rewarded video
  double interstitialSeconds = 10.0;
  double closableAfter = 5.0;     // the close button shows from then on
};

// Where the network shows an advert: the window covers the game with it.
class AdScreen {
 public:
  struct Advert {
    std::string unitId;
    bool interstitial = false;
    double seconds = 15.0;
    double closableAfter = 5.0;
    AdReward reward;    // what watching it to the end pays (an amount of 0: nothing)
    uint32_t seed = 0;  // picks the generated picture
    std::string language = "en";  // of the advert's own texts: "en" or "tr"
  };
  virtual ~AdScreen() = default;
  // Covers the game until the player closes the advert; `closed(watchedToEnd)` is called
  // once, on the frame thread.
  virtual void present(const Advert& ad, std::function<void(bool watchedToEnd)> closed) = 0;
};

class DesktopAdService : public AdService {
 public:
  // `frameThread` receives every answer; log lines go there too.
  DesktopAdService(DesktopAdSettings settings, FrameQueue& frameThread);
  ~DesktopAdService() override;
  DesktopAdService(const DesktopAdService&) = delete;
  DesktopAdService& operator=(const DesktopAdService&) = delete;

  // Frame thread. Without a screen, adverts fail to show.
  void setScreen(AdScreen* screen);
  const DesktopAdSettings& settings() const;

  std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;

 protected:
  void languageChanged(const std::string& code) override;
  void startInterstitialLoad(const std::string& unitId, const AdRequest& request, InterstitialLoaded done) override;

 public:
  struct Network;
  class Video;
  class Interstitial;

 private:
  std::shared_ptr<Network> net_;
};

// Reads the network's settings from text (command-line values); false with `error` set when
// one is out of range.
bool parseAdSetting(const std::string& name, const std::string& value, DesktopAdSettings& s, std::string& error);

}  // namespace eng
