#pragma once
// The advert network of headless runs, answering as a scenario tells it:
//   standing answers  "video load-ok|load-fail" (default load-ok), "video show-fail|reward
//                     AMOUNT TYPE|closed" (default: a shown video waits for an answer),
//                     "interstitial load-ok|load-fail" (default load-ok), "interstitial
//                     reward" (default: no reward), "delay FRAMES" (default 1): how long
//                     after a request its standing answer comes;
//   answers at a frame the same words, delivered at that frame: a load answer settles the
//                     load under way (a video's also stands as an event when none is), the
//                     video's show answers are its events, and "interstitial reward" pays
//                     the interstitial shown last.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AdService.h"
#include "engine/platform/FakeSchedule.h"

namespace eng {

class FakeAdService : public AdService {
 public:
  // "" when the words (after "ad") make an answer, else what is wrong.
  static std::string check(const std::vector<std::string>& words);
  void setStanding(const std::vector<std::string>& words);
  void answerNow(const std::vector<std::string>& words);
  // Called before each frame: answers due then reach the frame queue.
  void beginFrame(int frame) { schedule_.beginFrame(frame); }

  std::shared_ptr<RewardedAd> createRewardedAd(const std::string& unitId) override;

 protected:
  void startInterstitialLoad(const std::string& unitId, const AdRequest& request, InterstitialLoaded done) override;

 private:
  class Video;
  class Interstitial;
  enum class ShowAnswer { None, Reward, Closed, Fail };
  struct PendingLoad {
    int id;
    InterstitialLoaded done;
  };
  void answerVideoLoad(Video& v, bool ok);
  void answerVideoShow(Video& v, ShowAnswer a, const AdReward& reward);
  void answerInterstitialLoad(int id, bool ok);

  bool videoLoadOk_ = true;
  ShowAnswer videoShow_ = ShowAnswer::None;
  AdReward videoReward_;
  bool interstitialLoadOk_ = true;
  bool interstitialReward_ = false;
  int delay_ = 1;
  FakeSchedule schedule_;
  std::vector<std::weak_ptr<Video>> videos_;
  std::deque<PendingLoad> interstitialLoads_;
  std::function<void(const AdReward&)> lastShownReward_;
  int nextId_ = 1;
};

}  // namespace eng
