/*
 * Gathers board writes from its callers and commits them in groups on one thread. enqueue puts a
 * write in the queue, run cuts a batch from its front, commit sorts out the expired ones, and
 * commitTogether stores the rest, updates the ranks and answers through Done. The mutex guards the
 * queue, the stop flag and the batch count; run lets go of it during database work, so callers can
 * queue more meanwhile.
 */
#include "BatchWriter.h"

#include "RankIndex.h"

#include <algorithm>
#include <vector>

namespace velnor::server {

BatchWriter::BatchWriter(BoardStore& store, RankIndex& ranks, Options options)
    : store_(store), ranks_(ranks), options_(options), thread_([this] { run(); })
{
}

BatchWriter::~BatchWriter()
{
    {
        // Set under the lock, so the writer cannot miss it between its check and its sleep. run
        // still empties the queue before it returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BatchWriter::enqueue(BoardWrite write, Done done)
{
    const auto now = Clock::now();
    std::size_t queued = 0;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() < options_.maxQueued && !stop_) {
            queue_.push_back(Item{std::move(write), std::move(done), now, now + options_.maxWait});
            queued = queue_.size();
        }
    }
    // Zero means refused, since the size after a push is at least 1. The refusal is answered on
    // the caller's own thread, with the lock already released.
    if (queued == 0) {
        done(nullptr, std::make_exception_ptr(StoreError(true, "write queue full")));
        return;
    }
    // The writer sleeps on an empty queue or on a batch's window.
    if (queued == 1 || queued == options_.maxBatch)
        wake_.notify_one();
}

std::int64_t BatchWriter::batchesCommitted() const
{
    std::lock_guard lock(mutex_);
    return batches_;
}

void BatchWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty())
            return; // stopping, and everything is answered
        // The batch closes a window after its first write arrived, or when full.
        wake_.wait_until(lock, queue_.front().arrived + options_.window,
                         [this] { return stop_ || queue_.size() >= options_.maxBatch; });
        // 600 queued writes at the default limit go out as 256, 256 and 88.
        const auto n = std::min(queue_.size(), options_.maxBatch);
        std::vector<Item> batch(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(n)));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        lock.unlock();
        commit(batch);
        lock.lock();
        ++batches_;
    }
}

void BatchWriter::commit(std::vector<Item>& batch)
{
    const auto now = Clock::now();
    std::vector<Item> live;
    live.reserve(batch.size());
    for (Item& item : batch) {
        if (item.deadline <= now)
            item.done(nullptr, std::make_exception_ptr(StoreError(true, "database busy")));
        else
            live.push_back(std::move(item));
    }
    if (live.empty())
        return;
    if (commitTogether(live, 0, live.size()))
        return;
    // One write that the database refuses (a constraint, a trigger) must not
    // fail the others: commit them one by one.
    for (std::size_t i = 0; i < live.size(); ++i)
        commitTogether(live, i, 1);
}

bool BatchWriter::commitTogether(std::vector<Item>& items, std::size_t first, std::size_t count)
{
    std::vector<BoardWrite> writes;
    writes.reserve(count);
    // The earliest deadline in the group bounds the whole transaction.
    auto deadline = Clock::time_point::max();
    for (std::size_t i = first; i < first + count; ++i) {
        writes.push_back(items[i].write);
        deadline = std::min(deadline, items[i].deadline);
    }
    BatchResult result;
    try {
        result = store_.commit(writes, deadline);
    } catch (const StoreError& e) {
        // Busy is answered to the whole group, as single commits would meet the same busy
        // database. Other errors in a group return false with nothing answered, so commit can try
        // each write alone; a single write is answered in either case.
        if (!e.busy() && count > 1)
            return false;
        const auto error = std::current_exception();
        for (std::size_t i = first; i < first + count; ++i)
            items[i].done(nullptr, error);
        return true;
    } catch (...) {
        if (count > 1)
            return false;
        items[first].done(nullptr, std::current_exception());
        return true;
    }
    // Durable now; only now may the ranks show it.
    std::vector<BoardChange> changes;
    for (const BoardWriteResult& r : result.writes) {
        if (r.added)
            changes.push_back(BoardChange{r.removed, *r.added});
    }
    ranks_.apply(changes, result.version);
    // After the ranks and before the answers: whoever sees the new generation also sees the new
    // ranks, and an answered caller does not get a read cached before its write.
    generation_.fetch_add(1, std::memory_order_release);
    // Results are in the order of the writes. The pointer is good only during the call, because
    // result is local.
    for (std::size_t i = 0; i < count; ++i)
        items[first + i].done(&result.writes[i], nullptr);
    return true;
}

} // namespace velnor::server
