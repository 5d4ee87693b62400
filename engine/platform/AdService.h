#pragma once
// Rewarded adverts, as the phone's advert SDK offers them: a rewarded advert per unit with
// its events, and rewarded interstitials loaded with a completion callback. Every event and
// callback reaches the game on the frame thread, whatever thread the network answers on.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// What an advert is asked for with; the defaults are the SDK's (no keywords, no extras).
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// A reward as the advertising account configures it.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

struct AdError {
  int code = 0;
  std::string message;
  std::string toString() const;  // "Code: 3, Message: No fill"
};

// Error codes of the adverts (the phone SDK's own numbers where it has one).
namespace aderror {
inline constexpr int kInternal = 0;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;
inline constexpr int kNotReady = 4;  // shown before it loaded, or shown twice
}  // namespace aderror

// Handlers in the order subscribed; raised on the frame thread.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
  size_t subscribers() const { return handlers_.size(); }
  void raise(Args... args) const {
    auto copy = handlers_;  // a handler may subscribe another
    for (auto& h : copy) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

// A rewarded video of one advert unit. Load it, and once loaded show it; it shows once and
// then needs a new load.
class RewardedAd {
 public:
  explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}
  virtual ~RewardedAd() = default;
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;

  const std::string& unitId() const { return unitId_; }

  AdEvent<RewardedAd&, const AdReward&> userEarnedReward;
  AdEvent<RewardedAd&, const AdError&> failedToLoad;
  AdEvent<RewardedAd&, const AdError&> failedToShow;
  AdEvent<RewardedAd&> closed;

  // A load under way is replaced by the new one.
  void load(const AdRequest& request);
  virtual bool isLoaded() const = 0;
  void show();

 protected:
  virtual void startLoad(const AdRequest& request) = 0;
  virtual void startShow() = 0;

 private:
  std::string unitId_;
};

// A loaded rewarded interstitial, ready to show.
class RewardedInterstitialAd {
 public:
  virtual ~RewardedInterstitialAd() = default;
  // `onReward` is called when the player has earned the reward (watched it to the end).
  void show(std::function<void(const AdReward&)> onReward);

 protected:
  virtual void startShow(std::function<void(const AdReward&)> onReward) = 0;
};

class AdService {
 public:
  // Exactly one of `ad` and `error` is set.
  using InterstitialLoaded = std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error)>;

  virtual ~AdService() = default;
  virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
  // The language of the texts an advert shows of its own (countdown, close hint), as the
  // app speaks it: "en" or "tr". An SDK that follows the device's language ignores it.
  void setLanguage(const std::string& code);
  void loadRewardedInterstitial(const std::string& unitId, const AdRequest& request, InterstitialLoaded done);

 protected:
  virtual void languageChanged(const std::string& code) { (void)code; }
  virtual void startInterstitialLoad(const std::string& unitId, const AdRequest& request, InterstitialLoaded done) = 0;
};

}  // namespace eng
