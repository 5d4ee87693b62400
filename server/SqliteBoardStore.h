#pragma once

#include "BoardStore.h"
#include "SqliteConnection.h"
#include "WalCheckpointer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velnor::server {

// The board in one SQLite file (WAL mode): tables players, submissions and
// best, all SQL in BoardQueries.h. One writer connection for the batches,
// query-only readers from a pool, and a checkpointer of its own.
//
// The file is locked (flock) for the life of the store, so that a second
// server on it is refused at start instead of serving a rank index that
// misses the first one's writes. A file that can't be opened for writing, is
// marked read-only, or is not a database is refused here too, not at the
// first write.
class SqliteBoardStore : public BoardStore {
public:
    struct Options {
        int checkpointPages = WalCheckpointer::kDefaultPages;
        int resetPages = WalCheckpointer::kDefaultResetPages;
    };

    explicit SqliteBoardStore(const std::string& path) : SqliteBoardStore(path, Options{}) {}
    SqliteBoardStore(const std::string& path, const Options& options);
    ~SqliteBoardStore() override;

    std::optional<PlayerInfo> player(std::string_view device) override;
    std::vector<BoardRow> top(int limit) override;
    BoardNeighbourhood around(std::string_view device, int ahead, int from) override;
    BatchResult commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline) override;
    std::int64_t forEachKey(const std::function<void(const BoardKey&)>& visit) override;

    const WalCheckpointer& checkpointer() const { return *checkpointer_; }

private:
    struct Writer;
    struct Reader;
    class ReaderLease;

    // The player's id for a game, else 0.
    std::int64_t writeOne(const BoardWrite& w, BoardWriteResult& out);

    // First member: the lock is released only after every connection closed
    // (closing any descriptor of the file drops this process's SQLite locks).
    class FileLock {
    public:
        explicit FileLock(const std::string& path);
        ~FileLock();
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;

    private:
        int fd_ = -1;
    };
    FileLock lock_;
    std::string path_;
    // Before the writer, so that it outlives the writer's WAL hook.
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::unique_ptr<Writer> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Reader>> idle_;
};

} // namespace velnor::server
