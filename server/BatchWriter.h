#pragma once

#include "BoardStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velnor::server {

class RankIndex;

// Group commit: one thread takes the board's writes from a queue and commits
// them in batches, one transaction (and one sync) per batch. A batch closes
// `window` after its first write or at `maxBatch` writes. By default there is
// no window: the writer commits what is queued as soon as it is free, and the
// writes that arrive meanwhile make the next batch, so batches grow with the
// load; a window only left the writer idle while it was the busiest thread
// (about 11,000 new scores/s against 8,400 with 1 ms). Each write is
// answered only once its batch is durable, and the rank index changes only
// after COMMIT. A write that waited `maxWait` without getting the database
// is answered busy, and so is one that finds the queue full.
class BatchWriter {
public:
    struct Options {
        std::chrono::microseconds window{0};
        std::size_t maxBatch = 256;
        std::size_t maxQueued = 20000;
        std::chrono::milliseconds maxWait{5000};
    };
    // result is null when error is set. Called on the writer thread: keep it short.
    using Done = std::function<void(const BoardWriteResult* result, std::exception_ptr error)>;

    BatchWriter(BoardStore& store, RankIndex& ranks, Options options);
    // Commits what is queued, then stops.
    ~BatchWriter();
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Never blocks.
    void enqueue(BoardWrite write, Done done);

    std::int64_t batchesCommitted() const;
    // Moves on after every COMMIT, before any of its writes is answered: a
    // read cached under one generation is current while it stays.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        BoardWrite write;
        Done done;
        Clock::time_point arrived;
        Clock::time_point deadline;
    };

    void run();
    void commit(std::vector<Item>& batch);
    // Commits items[first, first + count) as one transaction and answers
    // them; false, with nothing answered, when several failed together for
    // another reason than a busy database.
    bool commitTogether(std::vector<Item>& items, std::size_t first, std::size_t count);

    BoardStore& store_;
    RankIndex& ranks_;
    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool stop_ = false;
    std::int64_t batches_ = 0;
    std::atomic<std::uint64_t> generation_{0};
    std::thread thread_; // last: starts after everything it uses
};

} // namespace velnor::server
