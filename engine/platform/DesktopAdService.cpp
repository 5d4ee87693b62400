/*
 * Plays an advert network with two threads: the frame thread starts loads and showings, a timed
 * worker waits out the delays and draws whether a load is filled, and results return as posts to
 * the frame queue. Both sides meet in one Network, which the service owns and the adverts reach
 * through weak pointers, so an advert may outlive the service. A video can be loaded and shown
 * again and again, while an interstitial is created by its load and shown once. A showing needs a
 * screen set beforehand.
 */
#include "engine/platform/DesktopAdService.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/Random.h"
#include "engine/platform/TimedWorker.h"

namespace eng {

namespace {
const AdError kNoFill{aderror::kNoFill, "No fill"};
const AdError kNotReady{aderror::kNotReady, "The advert is not loaded"};
const AdError kNoScreen{aderror::kInternal, "No screen to show the advert on"};
const AdError kStopped{aderror::kNetwork, "The advert network has stopped"};

// Unsigned overflow wraps, as the hash needs. The last multiplier is odd, so two different numbers
// can't give one unit the same seed: its showings 1 and 2 always differ.
uint32_t seedOf(const std::string& unit, uint32_t n) {
  uint32_t h = 2166136261u;  // FNV-1a, then the showing's number
  for (unsigned char c : unit) h = (h ^ c) * 16777619u;
  return (h ^ n) * 16777619u;
}
}  // namespace

// What the network's thread and the frame thread share. The worker runs the network's side;
// everything the game sees is posted to the frame queue.
struct DesktopAdService::Network {
  Network(DesktopAdSettings s, FrameQueue& q) : settings(std::move(s)), frame(q) {}
  const DesktopAdSettings settings;
  FrameQueue& frame;
  AdScreen* screen = nullptr;  // frame thread
  uint32_t showings = 0;       // frame thread
  std::string language = "en";  // frame thread
  // Worker thread only.
  Random random = [] {
    Random r;
    r.seed(std::random_device{}());
    return r;
  }();
  bool filled() { return random.value() < settings.fillRate; }
  // Sends `fn` to the frame thread from the network's own thread.
  void answer(std::function<void()> fn, double after = 0.0) {
    // Two hops: the worker's job only posts, so `fn` itself runs on the frame thread. `mutable`
    // lets the job move `fn` on instead of copying it.
    worker.after(after, [this, fn = std::move(fn)]() mutable { frame.post(std::move(fn)); });
  }
  // Call once per advert presented, as each call uses up a showing number. The language is copied,
  // so a later change doesn't reach an advert already handed to the screen.
  AdScreen::Advert advert(const std::string& unit, bool interstitial) {
    AdScreen::Advert a;
    a.unitId = unit;
    a.interstitial = interstitial;
    a.seconds = interstitial ? settings.interstitialSeconds : settings.videoSeconds;
    a.closableAfter = settings.closableAfter;
    a.reward = {settings.rewardType, interstitial ? settings.interstitialReward : settings.rewardAmount};
    a.language = language;
    a.seed = seedOf(unit, ++showings);
    return a;
  }
  TimedWorker worker;  // last: it stops first, before what its jobs touch
};

// `self` must be set right after construction: answers hold it weakly and are dropped when it is
// empty, as they are once the game has released the video.
class DesktopAdService::Video : public RewardedAd {
 public:
  Video(std::weak_ptr<Network> net, std::string unit) : RewardedAd(std::move(unit)), net_(std::move(net)) {}
  bool isLoaded() const override { return loaded_; }
  std::weak_ptr<Video> self;

 protected:
  void startLoad(const AdRequest&) override {
    // If load 2 starts before load 1 has answered, load 1 returns with gen 1 against a loadGen_ of
    // 2 and is ignored.
    const int gen = ++loadGen_;
    auto net = net_.lock();
    if (!net) {
      failedToLoad.raise(*this, kStopped);
      return;
    }
    Network* n = net.get();
    // A plain pointer will do because the worker running this job is a member of that Network. The
    // part posted to the frame queue may run after the Network is gone, so it captures only values
    // and the weak video.
    n->worker.after(n->settings.loadSeconds, [n, w = self, gen, unit = unitId()] {
      const bool filled = n->filled();
      n->frame.post([w, gen, filled, unit] {
        auto v = w.lock();
        if (!v || v->loadGen_ != gen) return;  // a newer load replaced this one
        if (filled) {
          log("ad network: rewarded video ready for unit '" + unit + "'");
          v->loaded_ = true;
        } else {
          log("ad network: no rewarded video for unit '" + unit + "' (no fill)");
          v->failedToLoad.raise(*v, kNoFill);
        }
      });
    });
  }

  void startShow() override {
    auto net = net_.lock();
    if (!net) {
      failedToShow.raise(*this, kStopped);
      return;
    }
    Network* n = net.get();
    auto fail = [w = self](AdError e) {
      return [w, e] {
        if (auto v = w.lock()) v->failedToShow.raise(*v, e);
      };
    };
    if (!loaded_) {
      n->answer(fail(kNotReady));
      return;
    }
    loaded_ = false;  // a video shows once per load
    ++loadGen_;
    if (!n->screen) {
      n->answer(fail(kNoScreen));
      return;
    }
    const AdScreen::Advert ad = n->advert(unitId(), false);
    n->screen->present(ad, [weakNet = net_, w = self, reward = ad.reward](bool watched) {
      auto net = weakNet.lock();
      if (!net) return;
      net->answer([w, watched, reward] {
        auto v = w.lock();
        if (!v) return;
        // The reward is raised before the close, so a handler of `closed` can already count on it.
        // A video closed early raises `closed` alone.
        if (watched) v->userEarnedReward.raise(*v, reward);
        v->closed.raise(*v);
      });
    });
  }

 private:
  std::weak_ptr<Network> net_;
  bool loaded_ = false;  // frame thread
  int loadGen_ = 0;
};

class DesktopAdService::Interstitial : public RewardedInterstitialAd {
 public:
  Interstitial(std::weak_ptr<Network> net, std::string unit) : net_(std::move(net)), unit_(std::move(unit)) {}

 protected:
  void startShow(std::function<void(const AdReward&)> onReward) override {
    auto net = net_.lock();
    if (!net) return;
    if (shown_) {
      // The SDK's adverts are good for one showing; the game has to load another.
      net->answer([unit = unit_] { log("ad network: the rewarded interstitial of unit '" + unit + "' has been shown already"); });
      return;
    }
    if (!net->screen) {
      net->answer([] { log("ad network: no screen to show the rewarded interstitial on"); });
      return;
    }
    // Set only once a screen is there: a showing refused for lack of one leaves the advert usable.
    shown_ = true;
    const AdScreen::Advert ad = net->advert(unit_, true);
    net->screen->present(ad, [weakNet = net_, onReward = std::move(onReward), reward = ad.reward](bool watched) {
      auto net = weakNet.lock();
      // `onReward` is the only way back to the game, so an advert closed early reports nothing.
      if (!net || !watched || !onReward) return;
      net->answer([onReward, reward] { onReward(reward); });
    });
  }

 private:
  std::weak_ptr<Network> net_;
  std::string unit_;
  bool shown_ = false;
};

DesktopAdService::DesktopAdService(DesktopAdSettings settings, FrameQueue& frameThread)
    : net_(std::make_shared<Network>(std::move(settings), frameThread)) {}

DesktopAdService::~DesktopAdService() = default;

void DesktopAdService::setScreen(AdScreen* screen) { net_->screen = screen; }
const DesktopAdSettings& DesktopAdService::settings() const { return net_->settings; }

// Exact match only: "tr" stays "tr", while "de" and "tr-TR" both become "en".
void DesktopAdService::languageChanged(const std::string& code) { net_->language = code == "tr" ? "tr" : "en"; }

std::shared_ptr<RewardedAd> DesktopAdService::createRewardedAd(const std::string& unitId) {
  auto v = std::make_shared<Video>(net_, unitId);
  v->self = v;
  log("ad network: rewarded video unit '" + unitId + "'");
  return v;
}

// Loads are independent, with no generation check: two under way each answer their own `done`. The
// error is passed by address, which works because kNoFill has static lifetime.
void DesktopAdService::startInterstitialLoad(const std::string& unitId, const AdRequest&, InterstitialLoaded done) {
  Network* n = net_.get();
  std::weak_ptr<Network> weakNet = net_;
  n->worker.after(n->settings.loadSeconds, [n, weakNet, unitId, done = std::move(done)]() mutable {
    const bool filled = n->filled();
    n->frame.post([weakNet, unitId, filled, done = std::move(done)] {
      if (!done) return;
      if (!filled) {
        log("ad network: no rewarded interstitial for unit '" + unitId + "' (no fill)");
        done(nullptr, &kNoFill);
        return;
      }
      log("ad network: rewarded interstitial ready for unit '" + unitId + "'");
      done(std::make_shared<Interstitial>(weakNet, unitId), nullptr);
    });
  });
}

// The value is checked before the name, and `s` is written only on success. For fill-rate, "0.25"
// is stored and "1.5" is refused.
bool parseAdSetting(const std::string& name, const std::string& value, DesktopAdSettings& s, std::string& error) {
  double v = 0.0;
  if (!parseDouble(value, v) || v < 0.0) {
    error = name + " needs a number, 0 or more";
    return false;
  }
  if (name == "fill-rate") {
    if (v > 1.0) {
      error = "fill-rate is a share, 0 .. 1";
      return false;
    }
    s.fillRate = v;
  } else if (name == "load-seconds") {
    s.loadSeconds = v;
  } else if (name == "reward") {
    s.rewardAmount = v;
  } else if (name == "video-seconds") {
    s.videoSeconds = v;
  } else if (name == "interstitial-seconds") {
    s.interstitialSeconds = v;
  } else if (name == "closable-after") {
    s.closableAfter = v;
  } else {
    error = "no advert setting " + name;
    return false;
  }
  return true;
}

}  // namespace eng
