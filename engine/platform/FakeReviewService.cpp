/*
 * Plays a store's review flow from scripted words. Each request or launch that a manager starts
 * joins a queue of flows under way and has its standing answer scheduled, while answerNow()
 * settles the oldest flow ahead of that. Both routes end in answer(), which completes an operation
 * only while it is still in its queue, so the first answer wins and the later one does nothing.
 */
#include "engine/platform/FakeReviewService.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"

namespace eng {

namespace {
// True only if from_chars uses up the whole text, so "", "12x" and a value too large for an int
// all fail. Having passed this, the words can go to std::stoi without it throwing.
bool toInt(const std::string& s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

class FakeReviewService::Manager : public ReviewManager {
 public:
  explicit Manager(FakeReviewService& s) : s_(s) {}

 protected:
  void startRequest(ReviewOperationPtr op) override {
    s_.requests_.push_back(op);
    // The standing answer and the delay are taken as the flow starts, so a later setStanding()
    // affects only flows begun after it.
    s_.schedule_.after(s_.delay_, [&s = s_, op, a = s_.request_] { s.answer(s.requests_, op, a); });
  }
  void startLaunch(const ReviewInfo&, ReviewOperationPtr op) override {
    s_.launches_.push_back(op);
    s_.schedule_.after(s_.delay_, [&s = s_, op, a = s_.launch_] { s.answer(s.launches_, op, a); });
  }

 private:
  FakeReviewService& s_;
};

std::string FakeReviewService::check(const std::vector<std::string>& w) {
  int n;
  if (w.size() == 2 && (w[0] == "request-error" || w[0] == "launch-error")) {
    if (!toInt(w[1], n) || n == 0) return w[0] + " needs a non-zero error code";
    return "";
  }
  if (w.size() == 2 && w[0] == "delay") return toInt(w[1], n) && n >= 1 ? "" : "review delay needs a number of frames (1 or more)";
  if (w.size() == 1 && w[0] == "no-info") return "";
  return "review needs request-error N, no-info, launch-error N or delay FRAMES";
}

void FakeReviewService::setStanding(const std::vector<std::string>& w) {
  if (!check(w).empty()) return;
  if (w[0] == "delay")
    delay_ = std::stoi(w[1]);
  else if (w[0] == "request-error")
    request_ = {std::stoi(w[1]), false};
  else if (w[0] == "no-info")
    request_ = {reviewerror::kNoError, false};
  else
    launch_ = {std::stoi(w[1]), false};
}

void FakeReviewService::answerNow(const std::vector<std::string>& w) {
  if (!check(w).empty()) return;
  if (w[0] == "delay") {
    delay_ = std::stoi(w[1]);
    return;
  }
  const bool launch = w[0] == "launch-error";
  auto& under = launch ? launches_ : requests_;
  if (under.empty()) {
    engine().frameQueue().post([launch] { log(std::string("review: no ") + (launch ? "launch" : "request") + " flow under way"); });
    return;
  }
  Answer a{w[0] == "no-info" ? reviewerror::kNoError : std::stoi(w[1]), false};
  engine().frameQueue().post([this, launch, op = under.front(), a] { answer(launch ? launches_ : requests_, op, a); });
}

void FakeReviewService::answer(std::deque<ReviewOperationPtr>& under, const ReviewOperationPtr& op, Answer a) {
  auto it = std::find(under.begin(), under.end(), op);
  if (it == under.end()) return;  // answered already
  under.erase(it);
  std::optional<ReviewInfo> info;
  // "no-info" completes with code 0 and an empty optional. Launch answers have the info flag off
  // too, so a launch never carries information.
  if (a.error == reviewerror::kNoError && a.info) info = ReviewInfo{"store://velnor"};
  op->complete(a.error, info);
}

std::shared_ptr<ReviewManager> FakeReviewService::createReviewManager() { return std::make_shared<Manager>(*this); }

}  // namespace eng
