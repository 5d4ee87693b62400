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
#include <utility>
#include <vector>

namespace velnor::server {

class PgConnection;
class PgResult;

// The board in a PostgreSQL database, shared by any number of servers: the
// tables of the SQLite store, the writes as functions in the database. Reads
// come from a pool of connections, one statement (one snapshot) each. A batch
// is one pipeline: take the board's write lock (an advisory lock, waited for
// until the batch's deadline), BEGIN, one call per write, COMMIT; then, still
// holding the lock, the batch is published to the shared rank index, so that
// every server's batches reach it in commit order.
//
// A keeper thread checks once a period (and at once after a batch it could not
// publish) that the index holds the board's version, and rebuilds it aside
// when it does not (an index that was down or came back empty, a server
// killed between COMMIT and publishing): one server at a time, while writes
// go on. No state lives here that another server needs: everything is in
// the database and the index.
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

    enum class RankState { Current, Behind };

    std::unique_ptr<PgConnection> openReader();
    Writer& writer();
    // f() with the board's write lock held by `session`.
    template <class F>
    auto underLock(Writer& session, F&& f) -> decltype(f());
    // Under the write lock: whether the index holds the board (moving its
    // stamp for a batch of names it missed).
    RankState checkRanks();
    // The board's changes since `version`, and its version now, in one snapshot.
    std::pair<std::vector<BoardChange>, std::int64_t> changesSince(std::int64_t version);
    // Rebuilds the index aside; false when another server is at it.
    bool rebuildRanks(Writer& session);
    void keep();
    void checkSoon(); // wakes the keeper

    // The parts of a commit.
    int sendBatch(Writer& w, std::span<const BoardWrite> batch, std::chrono::milliseconds bound);
    std::vector<PgResult> readResults(Writer& w, int sent);
    [[noreturn]] void failBatch(Writer& w, const std::vector<PgResult>& results);
    void publishBatch(const std::vector<BoardChange>& changes, std::int64_t before, std::int64_t version);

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
    bool checkNow_ = false;
    std::thread keeper_; // last: starts after everything it uses
};

} // namespace velnor::server
