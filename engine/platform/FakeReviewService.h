#pragma once
// The store's review flow in headless runs, answering as a scenario tells it:
//   standing answers  "request-error N", "no-info" (default: review information, code 0),
//                     "launch-error N" (default 0), "delay FRAMES" (default 1): how long
//                     after a flow starts its standing answer comes;
//   answers at a frame the same words, settling the oldest request (or launch) under way.
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/FakeSchedule.h"
#include "engine/platform/ReviewService.h"

namespace eng {

class FakeReviewService : public ReviewService {
 public:
  static std::string check(const std::vector<std::string>& words);
  void setStanding(const std::vector<std::string>& words);
  void answerNow(const std::vector<std::string>& words);
  void beginFrame(int frame) { schedule_.beginFrame(frame); }

  std::shared_ptr<ReviewManager> createReviewManager() override;

 private:
  class Manager;
  struct Answer {
    int error = reviewerror::kNoError;
    bool info = true;
  };
  void answer(std::deque<ReviewOperationPtr>& under, const ReviewOperationPtr& op, Answer a);

  Answer request_, launch_{reviewerror::kNoError, false};
  int delay_ = 1;
  FakeSchedule schedule_;
  std::deque<ReviewOperationPtr> requests_, launches_;
};

}  // namespace eng
