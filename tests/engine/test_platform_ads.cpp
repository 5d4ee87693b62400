// The desktop stand-ins for the phone's advert and review services, without a window: what
// they answer, after how long, and that every answer waits in the frame queue until the
// frame thread drains it. And the frame queue itself, fed from other threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FrameQueue.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/DesktopReviewService.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drains `q` on this thread until `done` holds (or five seconds pass).
bool drainUntil(eng::FrameQueue& q, const std::function<bool()>& done) {
  // A steady clock, so a change of the system time can neither cut the wait short nor stretch it.
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until) {
    // Draining comes before the check, so handlers run on this thread and `done` can read what
    // they wrote without a lock.
    q.drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Time ran out; callers assert on the result, so a lost answer fails the test instead of hanging
  // it.
  return false;
}

// Stands in for the window: keeps what it was asked to show, and its close call.
struct ScreenStub : eng::AdScreen {
  std::vector<Advert> shown;
  // Kept until the test calls it, with true for an advert watched to its end and false for one
  // closed early.
  std::function<void(bool)> close;
  void present(const Advert& ad, std::function<void(bool)> closed) override {
    shown.push_back(ad);
    close = std::move(closed);
  }
};

struct LogLines {
  std::vector<std::string> lines;
  // Declared after `lines`, so the vector exists before the sink can write to it. The sink holds
  // `this`, so the object must stay where it is until the destructor removes the sink.
  int id = eng::addLogSink([this](const std::string& l) { lines.push_back(l); });
  ~LogLines() { eng::removeLogSink(id); }
  // Compares whole lines, so the expected text has to match exactly.
  bool has(const std::string& s) const {
    for (auto& l : lines)
      if (l == s) return true;
    return false;
  }
};

// What a rewarded video tells its handlers, and on which thread.
struct VideoEvents {
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  explicit VideoEvents(eng::RewardedAd& ad) {
    // The handlers copy `note`, and each copy holds `this`, so this object must stay in place for
    // as long as the advert can raise events.
    auto note = [this](std::string s) {
      seen.push_back(std::move(s));
      threads.push_back(std::this_thread::get_id());
    };
    ad.userEarnedReward.subscribe([note](eng::RewardedAd&, const eng::AdReward& r) {
      // Without the cast to int, to_string would write a floating-point amount as 7.000000.
      note("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
    });
    ad.failedToLoad.subscribe([note](eng::RewardedAd&, const eng::AdError& e) { note("load-failed " + std::to_string(e.code)); });
    ad.failedToShow.subscribe([note](eng::RewardedAd&, const eng::AdError& e) { note("show-failed " + std::to_string(e.code)); });
    ad.closed.subscribe([note](eng::RewardedAd&) { note("closed"); });
  }
};

// A fill rate of 1 makes every load succeed and 0 makes every load fail, so no test depends on
// chance; the short delay keeps them quick.
eng::DesktopAdSettings quick(double fill) {
  eng::DesktopAdSettings s;
  s.fillRate = fill;
  s.loadSeconds = 0.05;
  return s;
}

}  // namespace

TEST(FrameQueue, WorkFromOtherThreadsRunsInPostOrderOnTheDrainingThread) {
  eng::FrameQueue q;
  std::vector<std::pair<int, int>> ran;  // (thread, n), touched only by the draining thread
  std::vector<std::thread::id> where;
  std::vector<std::thread> posters;
  // The posted work refers to locals of this test, which is sound because it is drained here,
  // before they go.
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&q, &ran, &where, t] {
      for (int n = 0; n < 500; ++n)
        q.post([&ran, &where, t, n] {
          ran.push_back({t, n});
          where.push_back(std::this_thread::get_id());
        });
    });
  // Once all four threads are joined, their 4 x 500 items are in the queue and one drain must run
  // them all.
  for (auto& p : posters) p.join();
  EXPECT_TRUE(ran.empty());  // nothing runs until the frame drains
  q.drain();
  ASSERT_EQ(ran.size(), 2000u);
  // Order is promised within each posting thread only, so each has its own counter and the
  // interleaving between threads is left open.
  std::vector<int> next(4, 0);
  for (auto [t, n] : ran) EXPECT_EQ(n, next[static_cast<size_t>(t)]++);
  for (auto id : where) EXPECT_EQ(id, std::this_thread::get_id());
  // Work posted while draining waits for the next drain.
  int rounds = 0;
  // Posts itself again from inside a drain. If a drain also ran work added meanwhile, the first
  // would take rounds to 3 at once; instead each adds one.
  std::function<void()> again = [&] {
    if (++rounds < 3) q.post(again);
  };
  q.post(again);
  q.drain();
  EXPECT_EQ(rounds, 1);
  q.drain();
  EXPECT_EQ(rounds, 2);
}

TEST(DesktopAds, LoadAnswersAfterItsDelayThroughTheQueueOnly) {
  eng::FrameQueue q;
  LogLines log;
  eng::DesktopAdService net(quick(1.0), q);
  auto ad = net.createRewardedAd("unit-r");
  EXPECT_TRUE(log.has("ad network: rewarded video unit 'unit-r'"));
  VideoEvents ev(*ad);
  // Taken before the request, so the measured time cannot come out shorter than the real delay.
  const auto asked = Clock::now();
  ad->load({});
  // Wait for the network's answer without draining: it sits in the queue.
  const auto until = asked + std::chrono::seconds(5);
  while (q.pending() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(q.pending(), 1u);
  EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(50));  // not before the load time
  EXPECT_FALSE(ad->isLoaded());  // the answer is in, but the frame has not taken it yet
  q.drain();
  EXPECT_TRUE(ad->isLoaded());
  EXPECT_TRUE(log.has("ad network: rewarded video ready for unit 'unit-r'"));
  // None of the four subscribed events reports a successful load; only isLoaded() and the log show
  // it.
  EXPECT_TRUE(ev.seen.empty());
}

TEST(DesktopAds, NoFillFailsTheLoadAndANewerLoadReplacesAnOlder) {
  eng::FrameQueue q;
  eng::DesktopAdService empty(quick(0.0), q);
  auto ad = empty.createRewardedAd("unit-r");
  VideoEvents ev(*ad);
  ad->load({});
  ASSERT_TRUE(drainUntil(q, [&] { return !ev.seen.empty(); }));
  EXPECT_EQ(ev.seen, std::vector<std::string>{"load-failed 3"});
  EXPECT_EQ(ev.threads[0], std::this_thread::get_id());

  ad->load({});
  ad->load({});  // the first of the two never answers
  // Both answers in the queue (undrained), then taken: only the newer one counts.
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (q.pending() < 2 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(q.pending(), 2u);
  q.drain();
  // The list still holds the first load's failure, so two entries mean that just one of the two
  // queued answers was passed on.
  EXPECT_EQ(ev.seen, (std::vector<std::string>{"load-failed 3", "load-failed 3"}));
}

TEST(DesktopAds, RewardOnlyWhenWatchedToTheEnd) {
  eng::FrameQueue q;
  eng::DesktopAdSettings s = quick(1.0);
  s.rewardAmount = 7;
  eng::DesktopAdService net(s, q);
  ScreenStub screen;
  net.setScreen(&screen);
  auto ad = net.createRewardedAd("unit-r");
  VideoEvents ev(*ad);

  // The second pass reuses the same advert object, which shows that it can be loaded again after a
  // showing.
  for (bool toEnd : {true, false}) {
    ev.seen.clear();
    ad->load({});
    ASSERT_TRUE(drainUntil(q, [&] { return ad->isLoaded(); }));
    ad->show();
    EXPECT_FALSE(ad->isLoaded());  // one showing per load
    // No drain lies between show() and this check, so the screen must have been asked before
    // show() returned.
    ASSERT_TRUE(screen.close);
    EXPECT_EQ(screen.shown.back().unitId, "unit-r");
    EXPECT_FALSE(screen.shown.back().interstitial);
    screen.close(toEnd);
    // Closing only starts the answer; the events arrive through the queue. "closed" is the last of
    // them, so waiting for it guarantees that a reward, if one was due, is already in the list.
    ASSERT_TRUE(drainUntil(q, [&] { return !ev.seen.empty() && ev.seen.back() == "closed"; }));
    const std::vector<std::string> want = toEnd ? std::vector<std::string>{"reward 7 coins", "closed"}
                                                : std::vector<std::string>{"closed"};
    EXPECT_EQ(ev.seen, want) << "watched to the end: " << toEnd;
  }
  // Shown again without a new load: nothing covers the game, the show fails.
  const size_t before = screen.shown.size();
  ev.seen.clear();
  ad->show();
  ASSERT_TRUE(drainUntil(q, [&] { return !ev.seen.empty(); }));
  EXPECT_EQ(ev.seen, std::vector<std::string>{"show-failed 4"});
  // The screen was not asked again, so the failure came before anything was presented.
  EXPECT_EQ(screen.shown.size(), before);
}

TEST(DesktopAds, WithoutAScreenALoadedVideoFailsToShow) {
  eng::FrameQueue q;
  eng::DesktopAdService net(quick(1.0), q);
  auto ad = net.createRewardedAd("unit-r");
  VideoEvents ev(*ad);
  ad->load({});
  ASSERT_TRUE(drainUntil(q, [&] { return ad->isLoaded(); }));
  ad->show();
  ASSERT_TRUE(drainUntil(q, [&] { return !ev.seen.empty(); }));
  // The code differs from the 4 given when nothing is loaded: here the video was ready, but no
  // screen had been set.
  EXPECT_EQ(ev.seen, std::vector<std::string>{"show-failed 0"});
}

TEST(DesktopAds, InterstitialLoadsShowsOncePaysWhenWatched) {
  eng::FrameQueue q;
  LogLines log;
  eng::DesktopAdService net(quick(1.0), q);
  ScreenStub screen;
  net.setScreen(&screen);
  // The advert is handed over in the callback, and this pointer keeps it alive for the showings
  // below.
  std::shared_ptr<eng::RewardedInterstitialAd> held;
  bool answered = false;
  net.loadRewardedInterstitial("unit-i", {}, [&](std::shared_ptr<eng::RewardedInterstitialAd> ad, const eng::AdError* e) {
    answered = true;
    EXPECT_EQ(e, nullptr);
    held = std::move(ad);
  });
  ASSERT_TRUE(drainUntil(q, [&] { return answered; }));
  ASSERT_TRUE(held);
  EXPECT_TRUE(log.has("ad network: rewarded interstitial ready for unit 'unit-i'"));
  int rewards = 0;
  // The reward handler is passed with each showing, not subscribed once as for the rewarded video.
  held->show([&](const eng::AdReward&) { ++rewards; });
  ASSERT_EQ(screen.shown.size(), 1u);
  EXPECT_TRUE(screen.shown[0].interstitial);
  screen.close(true);
  ASSERT_TRUE(drainUntil(q, [&] { return rewards == 1; }));
  held->show([&](const eng::AdReward&) { ++rewards; });  // spent
  // A spent interstitial answers with a log line alone, so that line is what the test waits for.
  ASSERT_TRUE(drainUntil(q, [&] { return log.has("ad network: the rewarded interstitial of unit 'unit-i' has been shown already"); }));
  EXPECT_EQ(screen.shown.size(), 1u);

  eng::DesktopAdService empty(quick(0.0), q);
  const eng::AdError* failed = nullptr;
  // -1 stands for no answer yet, and the wait below ends when it changes.
  int code = -1;
  empty.loadRewardedInterstitial("unit-i", {}, [&](std::shared_ptr<eng::RewardedInterstitialAd> ad, const eng::AdError* e) {
    EXPECT_FALSE(ad);
    failed = e;
    // The code is copied inside the callback. `failed` keeps only the address and is later
    // compared with null, never followed, so the error need not outlive the call.
    code = e ? e->code : -1;
  });
  ASSERT_TRUE(drainUntil(q, [&] { return code != -1; }));
  EXPECT_NE(failed, nullptr);
  EXPECT_EQ(code, eng::aderror::kNoFill);
}

TEST(DesktopAds, SettingsFromText) {
  eng::DesktopAdSettings s;
  std::string err;
  EXPECT_TRUE(eng::parseAdSetting("fill-rate", "0.25", s, err));
  EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
  EXPECT_TRUE(eng::parseAdSetting("reward", "12", s, err));
  EXPECT_DOUBLE_EQ(s.rewardAmount, 12);
  // Each pair is refused for its own reason: above 1, negative, not a number, not finite, and an
  // unknown name.
  for (auto [name, value] : {std::pair{"fill-rate", "1.5"}, std::pair{"load-seconds", "-1"}, std::pair{"reward", "ten"},
                             std::pair{"video-seconds", "nan"}, std::pair{"colour", "1"}}) {
    // Emptied so that a message left by the previous case cannot satisfy the check below.
    err.clear();
    EXPECT_FALSE(eng::parseAdSetting(name, value, s, err)) << name << " " << value;
    EXPECT_FALSE(err.empty());
  }
}

TEST(DesktopReview, LaunchOpensTheStorePageOrSaysWhyNot) {
  eng::FrameQueue q;
  struct Case { std::string page; bool opens; int code; };
  // The three cases are a page that opens, a page the opener refuses, and no page at all.
  for (const auto& c : {Case{"https://store.example/velnor", true, eng::reviewerror::kNoError},
                        Case{"https://store.example/velnor", false, eng::reviewerror::kCannotOpen},
                        Case{"", true, eng::reviewerror::kNoStorePage}}) {
    std::vector<std::string> opened;
    // Atomic because the opener writes it from another thread.
    std::atomic<bool> offThread{false};
    const auto frameThread = std::this_thread::get_id();
    eng::DesktopReviewService store(c.page, [&](const std::string& url) {
      opened.push_back(url);
      offThread = std::this_thread::get_id() != frameThread;  // the browser is started off the frame
      return c.opens;
    }, q);
    auto manager = store.createReviewManager();
    auto request = manager->requestReviewFlow();
    ASSERT_TRUE(drainUntil(q, [&] { return request->done(); }));
    // The request succeeds in all three cases, even without a page; the failure shows only at
    // launch.
    ASSERT_EQ(request->error(), 0);
    ASSERT_TRUE(request->info());
    auto launch = manager->launchReviewFlow(*request->info());
    ASSERT_TRUE(drainUntil(q, [&] { return launch->done(); })) << c.page;
    EXPECT_EQ(launch->error(), c.code) << c.page;
    // With no page set, the opener must not be called at all. The list is read only after the
    // launch is done.
    EXPECT_EQ(opened, c.page.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.page});
    // Without a page the opener never runs, so the flag would still be false.
    if (!c.page.empty()) {
      EXPECT_TRUE(offThread);
    }
  }
}
