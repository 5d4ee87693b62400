/*
 * Answers review requests and launches from a worker thread, with each result posted to the frame
 * queue. The service owns the Store that holds the page, the opener and the worker; managers reach
 * it weakly. A request hands out the page, and a launch opens whichever page the information
 * passed to it carries.
 */
#include "engine/platform/DesktopReviewService.h"

#include <utility>

#include "engine/platform/TimedWorker.h"

namespace eng {

struct DesktopReviewService::Store {
  Store(std::string page, std::function<bool(const std::string&)> open, FrameQueue& q)
      : storePage(std::move(page)), openUrl(std::move(open)), frame(q) {}
  const std::string storePage;
  const std::function<bool(const std::string&)> openUrl;  // called on the worker only
  FrameQueue& frame;
  // The posted closure shares ownership of `op`, so the operation lives until it has been
  // completed on the frame thread.
  void complete(const ReviewOperationPtr& op, int error, std::optional<ReviewInfo> info = std::nullopt) {
    frame.post([op, error, info = std::move(info)]() mutable { op->complete(error, std::move(info)); });
  }
  TimedWorker worker;  // last: it stops first
};

class DesktopReviewService::Manager : public ReviewManager {
 public:
  explicit Manager(std::weak_ptr<Store> store) : store_(std::move(store)) {}

 protected:
  void startRequest(ReviewOperationPtr op) override {
    auto s = store_.lock();
    if (!s) return;
    Store* st = s.get();
    st->worker.after(0.0, [st, op] { st->complete(op, reviewerror::kNoError, ReviewInfo{st->storePage}); });
  }
  void startLaunch(const ReviewInfo& info, ReviewOperationPtr op) override {
    auto s = store_.lock();
    if (!s) return;
    Store* st = s.get();
    // The browser is opened on the worker, so a slow start doesn't hold up a frame. An empty page
    // is told apart first; a missing opener counts as one that failed, giving kCannotOpen.
    st->worker.after(0.0, [st, op, page = info.storePage] {
      if (page.empty()) {
        st->complete(op, reviewerror::kNoStorePage);
        return;
      }
      const bool opened = st->openUrl && st->openUrl(page);
      st->complete(op, opened ? reviewerror::kNoError : reviewerror::kCannotOpen);
    });
  }

 private:
  std::weak_ptr<Store> store_;
};

DesktopReviewService::DesktopReviewService(std::string storePage, std::function<bool(const std::string&)> openUrl,
                                           FrameQueue& frameThread)
    : store_(std::make_shared<Store>(std::move(storePage), std::move(openUrl), frameThread)) {}

DesktopReviewService::~DesktopReviewService() = default;

std::shared_ptr<ReviewManager> DesktopReviewService::createReviewManager() { return std::make_shared<Manager>(store_); }

}  // namespace eng
