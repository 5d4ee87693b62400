#pragma once
// The desktop's review flow: the store page given at build time, opened in the system
// browser. The request flow hands the page over as the review information; the launch opens
// it. Without a page the launch fails with reviewerror::kNoStorePage. Both answer from a
// thread of their own through the engine's frame queue, as the store's service does.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/FrameQueue.h"
#include "engine/platform/ReviewService.h"

namespace eng {

class DesktopReviewService : public ReviewService {
 public:
  // `openUrl` opens a page in the browser and returns false when it cannot.
  DesktopReviewService(std::string storePage, std::function<bool(const std::string& url)> openUrl, FrameQueue& frameThread);
  ~DesktopReviewService() override;
  DesktopReviewService(const DesktopReviewService&) = delete;
  DesktopReviewService& operator=(const DesktopReviewService&) = delete;

  std::shared_ptr<ReviewManager> createReviewManager() override;

  struct Store;
  class Manager;

 private:
  std::shared_ptr<Store> store_;
};

}  // namespace eng
