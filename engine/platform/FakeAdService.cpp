/*
 * Acts as an advert network whose answers are dictated by lines of words. Standing lines set what
 * later loads and showings get after a delay in frames, and immediate lines post an answer to the
 * frame queue at once. Both kinds pass through the same check first, and both end in the same
 * answer methods. Loads carry ids from one shared counter, so a load already answered by a line
 * isn't answered a second time when its scheduled answer falls due.
 */
#include "engine/platform/FakeAdService.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace eng {

namespace {
// An amount check() has accepted.
double amountOf(const std::string& s) {
  double v = 0.0;
  parseDouble(s, v);
  return v;
}
// The whole text must be a number: "30" passes, while "30s", "+3" and "0" don't. A number too
// large for an int is refused too, so the later std::stoi on an accepted delay can't throw.
bool toFrames(const std::string& s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 1;
}
const AdError kNoFill{aderror::kNoFill, "No fill"};
const AdError kShowFailed{aderror::kInternal, "The advert could not be shown"};
const AdError kNotReady{aderror::kNotReady, "The advert is not loaded"};
}  // namespace

class FakeAdService::Video : public RewardedAd {
 public:
  Video(FakeAdService& s, std::string unit) : RewardedAd(std::move(unit)), s_(s) {}
  bool isLoaded() const override { return loaded; }
  bool loaded = false;
  int pendingLoad = 0;  // id of the load under way, 0 for none
  std::weak_ptr<Video> self;

 protected:
  void startLoad(const AdRequest&) override {
    const int id = pendingLoad = s_.nextId_++;
    // The standing answer is read when the load falls due, so a line that changes it during the
    // wait still counts.
    s_.schedule_.after(s_.delay_, [this, w = self, id] {
      auto v = w.lock();
      // The lock comes first because `this` may only be touched while the video is alive. Say load
      // 7 is answered by a line: pendingLoad becomes 0, 0 != 7, and the scheduled answer stays
      // silent.
      if (!v || pendingLoad != id) return;  // answered by a scenario line, or replaced
      s_.answerVideoLoad(*v, s_.videoLoadOk_);
    });
  }
  void startShow() override {
    if (!loaded) {
      s_.schedule_.after(s_.delay_, [w = self] {
        if (auto v = w.lock()) v->failedToShow.raise(*v, kNotReady);
      });
      return;
    }
    loaded = false;  // one showing per load
    // With no standing answer the showing stays open until a line answers it.
    if (s_.videoShow_ == ShowAnswer::None) return;
    // Unlike a load, a showing takes its answer and reward as they stand when it starts; later
    // standing lines affect only later showings.
    s_.schedule_.after(s_.delay_, [this, w = self, a = s_.videoShow_, r = s_.videoReward_] {
      if (auto v = w.lock()) s_.answerVideoShow(*v, a, r);
    });
  }

 private:
  FakeAdService& s_;
};

class FakeAdService::Interstitial : public RewardedInterstitialAd {
 public:
  explicit Interstitial(FakeAdService& s) : s_(s) {}

 protected:
  void startShow(std::function<void(const AdReward&)> onReward) override {
    // Kept even when no standing reward is set, so that a later "interstitial reward" line can
    // still pay this showing.
    s_.lastShownReward_ = onReward;
    if (!s_.interstitialReward_ || !onReward) return;
    s_.schedule_.after(s_.delay_, [onReward] { onReward(AdReward{"reward", 1.0}); });
  }

 private:
  FakeAdService& s_;
};

// Returns an empty string for a line that is accepted, otherwise the text to report. The callers
// index up to w[3] and convert numbers on the strength of it: "video reward 5 coins" has exactly
// four words, with the amount in w[2] and the type in w[3].
std::string FakeAdService::check(const std::vector<std::string>& w) {
  const std::string kinds = "ad needs video load-ok|load-fail|show-fail|reward AMOUNT TYPE|closed, "
                            "interstitial load-ok|load-fail|reward, or delay FRAMES";
  if (w.size() < 2) return kinds;
  if (w[0] == "delay") {
    int n;
    return w.size() == 2 && toFrames(w[1], n) ? "" : "ad delay needs a number of frames (1 or more)";
  }
  if (w[0] == "video") {
    if (w[1] == "reward") {
      double a;
      return w.size() == 4 && parseDouble(w[2], a) ? "" : "ad video reward needs an amount and a type";
    }
    if (w.size() == 2 && (w[1] == "load-ok" || w[1] == "load-fail" || w[1] == "show-fail" || w[1] == "closed")) return "";
    return kinds;
  }
  if (w[0] == "interstitial" && w.size() == 2 && (w[1] == "load-ok" || w[1] == "load-fail" || w[1] == "reward")) return "";
  return kinds;
}

void FakeAdService::setStanding(const std::vector<std::string>& w) {
  if (!check(w).empty()) return;
  if (w[0] == "delay") {
    delay_ = std::stoi(w[1]);
  } else if (w[0] == "video") {
    if (w[1] == "load-ok" || w[1] == "load-fail") {
      videoLoadOk_ = w[1] == "load-ok";
    } else if (w[1] == "reward") {
      videoShow_ = ShowAnswer::Reward;
      videoReward_ = {w[3], amountOf(w[2])};
    } else {
      videoShow_ = w[1] == "closed" ? ShowAnswer::Closed : ShowAnswer::Fail;
    }
  } else if (w[1] == "reward") {
    interstitialReward_ = true;
  } else {
    interstitialLoadOk_ = w[1] == "load-ok";
  }
}

void FakeAdService::answerNow(const std::vector<std::string>& w) {
  if (!check(w).empty()) return;
  if (w[0] == "delay") {
    delay_ = std::stoi(w[1]);
    return;
  }
  auto& q = engine().frameQueue();
  if (w[0] == "video") {
    // The line goes to each video still alive, whether or not it is loading or showing; released
    // ones are skipped.
    for (auto& weak : videos_) {
      auto v = weak.lock();
      if (!v) continue;
      if (w[1] == "load-ok" || w[1] == "load-fail") {
        // Cleared now rather than when the post runs, so a scheduled answer falling due in between
        // finds nothing to do.
        v->pendingLoad = 0;  // this line is the answer
        q.post([this, v, ok = w[1] == "load-ok"] { answerVideoLoad(*v, ok); });
      } else {
        ShowAnswer a = w[1] == "reward" ? ShowAnswer::Reward : w[1] == "closed" ? ShowAnswer::Closed : ShowAnswer::Fail;
        AdReward r = w[1] == "reward" ? AdReward{w[3], amountOf(w[2])} : AdReward{};
        q.post([this, v, a, r] { answerVideoShow(*v, a, r); });
      }
    }
    return;
  }
  if (w[1] == "reward") {
    if (!lastShownReward_) {
      q.post([] { log("ad interstitial reward: no rewarded interstitial has been shown"); });
      return;
    }
    q.post([fn = lastShownReward_] { fn(AdReward{"reward", 1.0}); });
    return;
  }
  if (interstitialLoads_.empty()) {
    q.post([] { log("ad interstitial: no rewarded interstitial load under way"); });
    return;
  }
  // The id is posted, not the entry: if the scheduled answer gets there first, the lookup finds
  // nothing and `done` isn't called twice.
  const int id = interstitialLoads_.front().id;
  q.post([this, id, ok = w[1] == "load-ok"] { answerInterstitialLoad(id, ok); });
}

// Success raises no event; the game learns of it through isLoaded().
void FakeAdService::answerVideoLoad(Video& v, bool ok) {
  v.pendingLoad = 0;
  v.loaded = ok;
  if (!ok) v.failedToLoad.raise(v, kNoFill);
}

void FakeAdService::answerVideoShow(Video& v, ShowAnswer a, const AdReward& reward) {
  switch (a) {
    case ShowAnswer::None: break;
    case ShowAnswer::Fail: v.failedToShow.raise(v, kShowFailed); break;
    case ShowAnswer::Reward:
      v.userEarnedReward.raise(v, reward);
      v.closed.raise(v);  // the player closes it after the reward, as on the phone
      break;
    case ShowAnswer::Closed: v.closed.raise(v); break;
  }
}

std::shared_ptr<RewardedAd> FakeAdService::createRewardedAd(const std::string& unitId) {
  auto v = std::make_shared<Video>(*this, unitId);
  v->self = v;
  videos_.push_back(v);
  return v;
}

void FakeAdService::startInterstitialLoad(const std::string&, const AdRequest&, InterstitialLoaded done) {
  const int id = nextId_++;
  interstitialLoads_.push_back({id, std::move(done)});
  schedule_.after(delay_, [this, id] { answerInterstitialLoad(id, interstitialLoadOk_); });
}

void FakeAdService::answerInterstitialLoad(int id, bool ok) {
  for (auto it = interstitialLoads_.begin(); it != interstitialLoads_.end(); ++it) {
    if (it->id != id) continue;
    // The entry is taken out before `done` is called, because `done` may start another load and so
    // change the list being walked. The loop must also end here, as the erase has invalidated
    // `it`.
    auto done = std::move(it->done);
    interstitialLoads_.erase(it);
    if (!done) return;
    if (ok)
      done(std::make_shared<Interstitial>(*this), nullptr);
    else
      done(nullptr, &kNoFill);
    return;
  }
}

}  // namespace eng
