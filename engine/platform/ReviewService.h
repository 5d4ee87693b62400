#pragma once
// The store's in-app review: a request flow that yields review information, and a launch
// flow that takes it. Both complete on the frame thread with an error code (0 is success).
#include <memory>
#include <optional>
#include <string>

namespace eng {

// What the store hands over for one review: here, the page the review is written on.
struct ReviewInfo {
  std::string storePage;
};

namespace reviewerror {
inline constexpr int kNoError = 0;
inline constexpr int kNoStorePage = 1;   // the build names no store page
inline constexpr int kCannotOpen = 2;    // the page could not be opened
}  // namespace reviewerror

// One flow under way; a routine waits until done().
class ReviewOperation {
 public:
  bool done() const { return done_; }
  int error() const { return error_; }
  // The request flow's result; none for a launch, or when the store sent none.
  const std::optional<ReviewInfo>& info() const { return info_; }
  void complete(int error, std::optional<ReviewInfo> info = std::nullopt);

 private:
  bool done_ = false;
  int error_ = reviewerror::kNoError;
  std::optional<ReviewInfo> info_;
};

using ReviewOperationPtr = std::shared_ptr<ReviewOperation>;

class ReviewManager {
 public:
  virtual ~ReviewManager() = default;
  ReviewOperationPtr requestReviewFlow();
  ReviewOperationPtr launchReviewFlow(const ReviewInfo& info);

 protected:
  virtual void startRequest(ReviewOperationPtr op) = 0;
  virtual void startLaunch(const ReviewInfo& info, ReviewOperationPtr op) = 0;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<ReviewManager> createReviewManager() = 0;
};

}  // namespace eng
