/*
 * Each flow is noted through the engine's record call, then a fresh shared operation goes to the
 * backend's start hook and back to the caller, who watches that same object.
 */
#include "engine/platform/ReviewService.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace eng {

void ReviewOperation::complete(int error, std::optional<ReviewInfo> info) {
  // The first completion wins: a later one changes neither the error nor the info.
  if (done_) return;
  done_ = true;
  error_ = error;
  info_ = std::move(info);
}

ReviewOperationPtr ReviewManager::requestReviewFlow() {
  engine().record({{"kind", "review"}, {"action", "request"}});
  auto op = std::make_shared<ReviewOperation>();
  startRequest(op);
  return op;
}

ReviewOperationPtr ReviewManager::launchReviewFlow(const ReviewInfo& info) {
  engine().record({{"kind", "review"}, {"action", "launch"}});
  auto op = std::make_shared<ReviewOperation>();
  startLaunch(info, op);
  return op;
}

}  // namespace eng
