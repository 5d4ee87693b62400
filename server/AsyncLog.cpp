#include "AsyncLog.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace velnor::server {

namespace {
constexpr auto kFlushAtExit = std::chrono::seconds(1);
constexpr int kPollMs = 100;
// After a write the thread gathers lines this long before the next one: a busy
// server's lines then cost a write a millisecond, not a wake-up and a write each.
constexpr auto kGather = std::chrono::milliseconds(1);
constexpr std::size_t kBatchBytes = 64 * 1024;
// A pipe that polls writable has room for PIPE_BUF bytes: chunks no bigger
// than that never block the writer thread past its stop check.
constexpr std::size_t kChunk = PIPE_BUF;
} // namespace

AsyncLog::AsyncLog(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity < 2 ? 2 : capacity), thread_([this] { run(); })
{
}

AsyncLog::~AsyncLog()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        giveUpAt_ = std::chrono::steady_clock::now() + kFlushAtExit;
    }
    wake_.notify_one();
    thread_.join();
}

void AsyncLog::line(std::string text)
{
    text.push_back('\n');
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        const std::size_t need = droppedSinceLast_ > 0 ? 2 : 1;
        if (queue_.size() + need > capacity_) {
            ++droppedSinceLast_;
            ++droppedTotal_;
            return;
        }
        if (droppedSinceLast_ > 0) {
            queue_.push_back("log: " + std::to_string(droppedSinceLast_) + " lines dropped (nobody was reading)\n");
            droppedSinceLast_ = 0;
        }
        queue_.push_back(std::move(text));
        // Only a thread asleep for want of lines is woken; one gathering finds them.
        wake = idle_ && queue_.size() <= need;
    }
    if (wake)
        wake_.notify_one();
}

std::uint64_t AsyncLog::dropped() const
{
    std::lock_guard lock(mutex_);
    return droppedTotal_;
}

void AsyncLog::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        idle_ = true;
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        idle_ = false;
        if (queue_.empty())
            return;
        // Moved out under the lock, joined outside it: a request never waits for the join.
        std::vector<std::string> taken;
        std::size_t bytes = 0;
        while (!queue_.empty() && bytes < kBatchBytes) {
            bytes += queue_.front().size();
            taken.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        lock.unlock();
        std::string batch;
        batch.reserve(bytes);
        for (const std::string& l : taken)
            batch += l;
        const bool ok = writeAll(batch);
        lock.lock();
        if (!ok)
            return;
        wake_.wait_for(lock, kGather, [this] { return stop_; });
    }
}

bool AsyncLog::writeAll(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0) {
            std::lock_guard lock(mutex_);
            if (stop_ && std::chrono::steady_clock::now() >= giveUpAt_)
                return false;
            continue;
        }
        if (p.revents & (POLLERR | POLLNVAL))
            return false;
        const std::size_t n = std::min(kChunk, bytes.size() - done);
        const ssize_t w = ::write(fd_, bytes.data() + done, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false; // closed or broken: nothing more can be written
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace velnor::server
