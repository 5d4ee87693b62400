#include "WalCheckpointer.h"

namespace velnor::server {

namespace {

void limitJournal(SqliteConnection& db)
{
    const std::string sql = "PRAGMA journal_size_limit=" + std::to_string(WalCheckpointer::kJournalSizeLimit);
    db.execConstant(sql.c_str());
}

} // namespace

WalCheckpointer::WalCheckpointer(const std::string& path, int pages, int resetPages)
    : db_(path, SqliteConnection::Mode::ReadWrite, kResetWaitMs), pages_(pages), resetPages_(resetPages),
      holdPages_(resetPages + resetPages / 2), thread_([this] { run(); })
{
    limitJournal(db_);
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::attach(SqliteConnection& writer)
{
    // The writer is the connection that starts the WAL over and cuts it back.
    limitJournal(writer);
    // Replaces SQLite's auto-checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(writer.handle(), &WalCheckpointer::onCommit, this);
}

std::unique_lock<std::mutex> WalCheckpointer::writeTurn()
{
    std::unique_lock turn(turn_);
    // A RESTART that is waiting goes first: the writer would otherwise take
    // the turn back every time it is let go.
    turnFree_.wait(turn, [this] { return !resetWaiting_ && !hold_; });
    return turn;
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int frames)
{
    auto* c = static_cast<WalCheckpointer*>(self);
    if (frames >= c->pages_) {
        {
            std::lock_guard lock(c->mutex_);
            c->due_ = true;
            c->resetDue_ = c->resetDue_ || frames >= c->resetPages_;
        }
        if (frames >= c->holdPages_)
            c->hold_ = true;
        c->wake_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stop_; });
        if (stop_)
            return;
        const bool reset = resetDue_;
        due_ = resetDue_ = false;
        lock.unlock();
        // A failed or partial checkpoint is simply tried again after a later commit;
        // closing the last connection checkpoints whatever is left.
        int rc = sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (reset) {
            // Most frames are copied by now, so the writer waits only for the rest.
            resetWaiting_ = true;
            std::unique_lock turn(turn_);
            rc = sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            // Held writers commit nothing until the WAL starts over; a reader on an old
            // snapshot may hold the RESTART off for a while, not for ever.
            for (int tries = 1; rc != SQLITE_OK && hold_ && tries < kHeldResetTries; ++tries)
                rc = sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            resetWaiting_ = false;
            hold_ = false;
            turn.unlock();
            turnFree_.notify_all();
            if (rc == SQLITE_OK)
                ++resets_;
        }
        if (rc == SQLITE_OK)
            ++done_;
        lock.lock();
    }
}

} // namespace velnor::server
