#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Work handed to the frame thread by other threads (platform services that answer from a
// thread of their own). The engine runs it at one fixed point of the frame, before input,
// so game code never runs off the frame thread and sees each answer at a frame boundary.
class FrameQueue {
 public:
  // Any thread.
  void post(std::function<void()> fn);
  // Frame thread: runs what was posted before the call, in order. Work posted while it runs
  // waits for the next drain, so a handler that asks again cannot keep a frame busy.
  void drain();
  // Drops what is waiting (a fresh process state).
  void clear();
  size_t pending() const;

 private:
  mutable std::mutex m_;
  std::vector<std::function<void()>> q_;
};

}  // namespace eng
