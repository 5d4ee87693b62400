#pragma once

#include "BoardStore.h"
#include "ConnectionPool.h"
#include "RankPublisher.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velnor::server {

class PgConnection;

// The board in a PostgreSQL database, shared by any number of servers: the
// tables of the SQLite store, the writes as functions in the database. Reads
// come from a pool of connections, one statement (one snapshot) each. A batch
// is one pipeline: take the board's write lock (an advisory lock, waited for
// until the batch's deadline), BEGIN, one call per write, COMMIT; then, still
// holding the lock, the batch is published to the shared rank index, so that
// every server's batches reach it in commit order.
//
// A keeper thread checks once a period that the index holds the board's
// version and rebuilds it when it does not (an index that was down, a server
// killed between COMMIT and publishing). No state lives here that another
// server needs: everything is in the database and the index.
class PgBoardStore : public BoardStore {
public:
    struct Options {
        std::chrono::milliseconds keeperPeriod{1000};
        std::chrono::milliseconds readTimeout{3000}; // a read that takes longer is answered busy
    };

    // Creates the schema in an empty database. Throws StoreError when the
    // database can't be reached or holds something else.
    PgBoardStore(const std::string& conninfo, std::shared_ptr<RankPublisher> ranks, const Options& options);
    PgBoardStore(const std::string& conninfo, std::shared_ptr<RankPublisher> ranks)
        : PgBoardStore(conninfo, std::move(ranks), Options{})
    {
    }
    ~PgBoardStore() override;

    std::optional<PlayerInfo> player(std::string_view device) override;
    std::vector<BoardRow> top(int limit) override;
    BoardNeighbourhood around(std::string_view device, int ahead, int from) override;
    BatchResult commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline) override;
    std::int64_t forEachKey(const std::function<void(const BoardKey&)>& visit) override;
    bool sharedWithOtherServers() const override { return true; }

    // The board's identity (a UUID made with the schema): names it in the index.
    const std::string& board() const { return board_; }
    // Index rebuilds this process did.
    std::int64_t rebuilds() const { return rebuilds_; }
    // Throws StoreError when the database can't be read.
    void ping();

private:
    class Lease;
    struct Writer;

    std::unique_ptr<PgConnection> openReader();
    Writer& writer();
    // Under the write lock: makes the index hold the board.
    void syncRanks();
    void keep();

    const std::string conninfo_;
    const std::shared_ptr<RankPublisher> ranks_;
    const Options options_;
    std::string board_;
    std::atomic<std::int64_t> rebuilds_{0};
    std::atomic<bool> missedPublish_{false}; // a batch this process could not publish

    ConnectionPool<PgConnection> readers_; // made where PgConnection is complete

    std::unique_ptr<Writer> writer_; // the batch writer's thread only

    std::mutex keeperMutex_;
    std::condition_variable keeperWake_;
    bool stopping_ = false;
    std::thread keeper_; // last: starts after everything it uses
};

} // namespace velnor::server
