/*
 * Runs jobs one at a time on its own thread, from a map keyed by due time that callers fill under
 * the mutex the thread also uses.
 */
#include "engine/platform/TimedWorker.h"

#include <algorithm>

namespace eng {

TimedWorker::TimedWorker() : thread_([this] { loop(); }) {}

TimedWorker::~TimedWorker() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void TimedWorker::after(double seconds, std::function<void()> job) {
  const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
  {
    std::lock_guard<std::mutex> lock(m_);
    jobs_.emplace(due, std::move(job));
  }
  cv_.notify_all();
}

void TimedWorker::loop() {
  std::unique_lock<std::mutex> lock(m_);
  while (!stop_) {
    if (jobs_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto first = jobs_.begin();
    if (Clock::now() < first->first) {
      // Waking proves nothing: an earlier job or a stop may have come, so the loop checks
      // everything again.
      cv_.wait_until(lock, first->first);
      continue;
    }
    auto job = std::move(first->second);
    jobs_.erase(first);
    // Unlocked while the job runs, so it can call after() itself without deadlocking.
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace eng
