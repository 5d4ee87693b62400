// The page's TimedWorker: no thread (a page without cross-origin isolation has none), the
// browser's timers instead. Jobs still run when due, in due order, outside any frame.
#include "engine/platform/TimedWorker.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <emscripten/eventloop.h>

namespace eng {

namespace {
// A timer that fires after its worker is gone finds it missing here and does nothing.
std::set<const TimedWorker*>& liveWorkers() {
  static std::set<const TimedWorker*> live;
  return live;
}
}  // namespace

TimedWorker::TimedWorker() { liveWorkers().insert(this); }

TimedWorker::~TimedWorker() {
  liveWorkers().erase(this);
  stop_ = true;
}

void TimedWorker::after(double seconds, std::function<void()> job) {
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
  jobs_.emplace(Clock::now() + delay, std::move(job));
  emscripten_set_timeout(
      [](void* self) {
        auto* w = static_cast<TimedWorker*>(self);
        if (liveWorkers().count(w)) w->loop();
      },
      std::ceil(std::max(seconds, 0.0) * 1000.0), this);
}

void TimedWorker::loop() {
  // One timer a job, and timers fire in due order: each runs the job due first.
  if (stop_ || jobs_.empty()) return;
  auto job = std::move(jobs_.begin()->second);
  jobs_.erase(jobs_.begin());
  job();
}

}  // namespace eng
