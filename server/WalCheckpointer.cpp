#include "WalCheckpointer.h"

namespace velnor::server {

WalCheckpointer::WalCheckpointer(const std::string& path, int pages)
    : db_(path, SqliteConnection::Mode::ReadWrite), pages_(pages), thread_([this] { run(); })
{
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
    // Replaces SQLite's auto-checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(writer.handle(), &WalCheckpointer::onCommit, this);
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int frames)
{
    auto* c = static_cast<WalCheckpointer*>(self);
    if (frames >= c->pages_) {
        {
            std::lock_guard lock(c->mutex_);
            c->due_ = true;
        }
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
        due_ = false;
        lock.unlock();
        // A failed or partial checkpoint is simply tried again after a later commit;
        // closing the last connection checkpoints whatever is left.
        if (sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
            ++done_;
        lock.lock();
    }
}

} // namespace velnor::server
