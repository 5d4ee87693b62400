#pragma once

#include "SqliteConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace velnor::server {

// Copies the WAL back into the database on a thread and connection of its own.
// Left to SQLite, the checkpoint runs inside the COMMIT that crosses the
// threshold, and its two fsyncs (up to 13 ms measured) stall that request and
// every write queued behind it. A passive checkpoint blocks neither readers
// nor the writer, but under constant writes it never reaches the WAL's end,
// so the WAL is never started over and grows without bound. Past resetPages
// frames a passive pass copies what it can, then the checkpointer takes the
// writer's turn (writeTurn), so that SQLite's busy retries need not win a race
// against a writer that never pauses, and RESTARTs: the next write starts the
// WAL from its beginning, and the file is cut back to kJournalSizeLimit.
//
// Writes go on during the passive pass, so the WAL may grow past resetPages
// meanwhile; once it holds 1.5 x resetPages, writers wait at writeTurn for the
// reset, so that it never grows past twice resetPages (one batch's frames fit
// in the half left).
class WalCheckpointer {
public:
    static constexpr int kDefaultPages = 1000;       // SQLite's own auto-checkpoint size
    static constexpr int kDefaultResetPages = 2048;  // 8 MB of 4 KB pages: the WAL stays under 16 MB
    static constexpr std::int64_t kJournalSizeLimit = 16 << 20;
    // How long a RESTART waits for readers on older snapshots while it holds
    // the writer back; past it, the reset is tried after a later commit, or,
    // with the writers held, again at once, kHeldResetTries times at most.
    static constexpr int kResetWaitMs = 200;
    static constexpr int kHeldResetTries = 10;

    explicit WalCheckpointer(const std::string& path, int pages = kDefaultPages, int resetPages = kDefaultResetPages);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Replaces the writer's auto-checkpoint: each commit that leaves at least
    // `pages` frames in the WAL wakes the thread. The writer must not outlive this.
    void attach(SqliteConnection& writer);
    // Held by the writer around each write transaction.
    std::unique_lock<std::mutex> writeTurn();
    // Checkpoints that SQLite carried out (passive ones may stop short of the WAL's end).
    std::int64_t checkpointsDone() const { return done_.load(); }
    std::int64_t resetsDone() const { return resets_.load(); }

private:
    static int onCommit(void* self, sqlite3* db, const char* schema, int frames);
    void run();

    SqliteConnection db_;
    const int pages_;
    const int resetPages_;
    std::mutex turn_;
    std::condition_variable turnFree_;
    const int holdPages_;
    std::atomic<bool> resetWaiting_{false}; // set before the turn is asked for, cleared under it
    std::atomic<bool> hold_{false};         // the WAL is near its bound: writers wait for the reset
    std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool resetDue_ = false;
    bool stop_ = false;
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> resets_{0};
    std::thread thread_; // last, so that it starts after everything it uses
};

} // namespace velnor::server
