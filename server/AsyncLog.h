#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace velnor::server {

// Log lines go through a bounded queue to a thread of their own, so that a
// stdout nobody reads (a full pipe, a stopped terminal) never holds up a
// request. When the queue is full, lines are dropped and counted; the count
// is logged as soon as there is room again.
class AsyncLog {
public:
    static constexpr std::size_t kDefaultCapacity = 1 << 16;

    // fd: where lines go (1 for stdout).
    explicit AsyncLog(int fd, std::size_t capacity = kDefaultCapacity);
    // Writes what is queued, for a second at most if nobody reads.
    ~AsyncLog();
    AsyncLog(const AsyncLog&) = delete;
    AsyncLog& operator=(const AsyncLog&) = delete;

    // Never blocks (beyond a short lock); the newline is added.
    void line(std::string text);
    std::uint64_t dropped() const;

private:
    void run();
    // Writes all of `bytes` unless stopping and past the deadline; false then.
    bool writeAll(const std::string& bytes);

    const int fd_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::uint64_t droppedSinceLast_ = 0;
    std::uint64_t droppedTotal_ = 0;
    bool stop_ = false;
    bool idle_ = false; // the thread waits for a line (not gathering, not writing)
    std::chrono::steady_clock::time_point giveUpAt_{};
    std::thread thread_;
};

} // namespace velnor::server
