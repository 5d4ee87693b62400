#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace eng {

// One background thread that runs jobs when they fall due, in due order. The desktop
// stand-ins for phone services answer from here, as the services themselves do on a phone.
class TimedWorker {
 public:
  TimedWorker();
  // Stops the thread; jobs not yet due are dropped.
  ~TimedWorker();
  TimedWorker(const TimedWorker&) = delete;
  TimedWorker& operator=(const TimedWorker&) = delete;

  // Any thread.
  void after(double seconds, std::function<void()> job);

 private:
  void loop();
  using Clock = std::chrono::steady_clock;
  std::mutex m_;
  std::condition_variable cv_;
  std::multimap<Clock::time_point, std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace eng
