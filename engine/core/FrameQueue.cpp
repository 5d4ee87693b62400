/*
 * Swaps waiting callbacks out under the mutex and runs them after releasing it, so they may post
 * again.
 */
#include "engine/core/FrameQueue.h"

#include <utility>

namespace eng {

void FrameQueue::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(m_);
  q_.push_back(std::move(fn));
}

void FrameQueue::drain() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> lock(m_);
    now.swap(q_);
  }
  for (auto& fn : now) fn();
}

void FrameQueue::clear() {
  // Outlives the lock, so destructors of captured objects can call post() without deadlock.
  std::vector<std::function<void()>> gone;
  {
    std::lock_guard<std::mutex> lock(m_);
    gone.swap(q_);
  }
}

size_t FrameQueue::pending() const {
  std::lock_guard<std::mutex> lock(m_);
  return q_.size();
}

}  // namespace eng
