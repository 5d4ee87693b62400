#pragma once

#include "ConnectionPool.h"
#include "RankIndex.h"
#include "RankPublisher.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct redisContext;

namespace velnor::server {

// Where a Redis server is: redis://[[user]:password@]host[:port][/db].
struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
    int db = 0;
    std::string user, password;

    // nullopt when the text is not such an address.
    static std::optional<RedisAddress> parse(const std::string& url);
};

// The board's ranks in a Redis sorted set, shared by every server of the
// board. The set's order is the board's: the score is the key's negated
// score (a 32-bit value, exact in a double), the member the key's sequence
// number as 16 hex digits, and Redis orders equal scores by member bytes, so
// ZRANK is 1 + the keys ahead, O(log N). A second key holds the version the
// set is at, a third a stamp that every batch moves (and a rebuild sets to a
// fresh random value, so that a stamp never comes back); they change together.
//
// A rebuild claims velnor:{BOARD}:rebuild (with a lifetime, so that a server
// that dies at it does not hold it) and builds into a key of its own.
//
// Keys: velnor:{BOARD}:ranks, :version and :stamp, BOARD the board's
// identity in its database, so that one Redis can serve several boards and
// never mistakes one for another.
class RedisRanks : public RankPublisher {
public:
    struct Options {
        std::chrono::milliseconds timeout{1000}; // connect and each command
    };

    explicit RedisRanks(const RedisAddress& address) : RedisRanks(address, Options{}) {}
    RedisRanks(const RedisAddress& address, const Options& options);
    ~RedisRanks() override;

    void bind(const std::string& board) override;
    bool publish(const std::vector<BoardChange>& changes, std::int64_t before, std::int64_t version) override;
    bool atVersion(std::int64_t version) override;
    void moveStamp() override;
    bool claimRebuild() override;
    std::int64_t buildAside(BoardStore& store) override;
    void applyAside(const std::vector<BoardChange>& changes) override;
    bool finishRebuild(std::int64_t version) override;
    void abandonRebuild() override;
    // The time a claim lasts unless its holder keeps working on the rebuild.
    static constexpr std::chrono::milliseconds kClaimLife{10000};

    // The rank and the version in one snapshot of Redis. Throws a busy
    // StoreError when Redis can't be reached.
    RankIndex::Answer rankOf(const BoardKey& key);
    // The board's change stamp (RankIndex::changeStamp); none when Redis is away.
    std::optional<std::int64_t> stamp();
    // The same without waiting for it: the requests that arrive while one read is
    // under way are all answered by the next one (the stamp is read after each of
    // them arrived), so one round trip serves every request of that time. Called on
    // a serving loop (servingLoop()), the read is sent and answered on that loop,
    // on a connection of its own; elsewhere (or while that loop has no connection
    // yet) on a thread and connection of this object's. A serving thread never
    // waits on Redis for it.
    void stampAsync(std::function<void(std::optional<std::int64_t>)> done);
    // Answers the reads under way on the thread with none, and stops it; the
    // loops' reads answer none from then on.
    void stopStampReads();
    // The whole set in order, for tests and checks.
    std::vector<BoardKey> keys();
    const std::string& ranksKey() const { return ranksKey_; }
    const std::string& versionKey() const { return versionKey_; }

    static std::string member(std::int64_t seq);

private:
    class Conn;
    class Lease;
    class LoopStamps;
    class LoopService;

    std::unique_ptr<Conn> open();
    // ZADDs (and ZREMs) to the aside copy, keeping the claim alive.
    void sendAside(Conn& conn, const std::vector<std::vector<std::string>>& commands);
    void readStamps();
    void wakeStampReader();

    const RedisAddress address_;
    const Options options_;
    std::string ranksKey_, versionKey_, stampKey_, claimKey_;
    std::string claim_, asideKey_; // this process's rebuild, while it holds the claim
    ConnectionPool<Conn> pool_; // made where Conn is complete

    using StampDone = std::function<void(std::optional<std::int64_t>)>;
    std::mutex stampMutex_;
    std::vector<StampDone> stampWaiting_;
    bool stampStop_ = false;
    bool stampAsleep_ = false; // the reader waits in poll with nothing to send
    int stampWakeFd_ = -1;     // an eventfd that wakes it
    std::thread stampReader_;  // started on first use
    // A loop found no idle connection: the thread makes one for the pool.
    std::atomic<bool> loopWantsConn_{false};
    // Tells this object's loop readers from those of one gone before at its address.
    const std::uint64_t id_;
    // Seen by the loop readers, which outlive this object on their loops.
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

// The RankIndex the board's readers see. The store publishes to the set in
// commit order, under its write lock (RankPublisher), and checks it at
// start-up, so load and apply have nothing left to do here: apply would come
// after the lock is gone, when another server may have committed since.
class RedisRankIndex : public RankIndex {
public:
    explicit RedisRankIndex(std::shared_ptr<RedisRanks> ranks) : ranks_(std::move(ranks)) {}
    void load(BoardStore&) override {}
    void apply(const std::vector<BoardChange>&, std::int64_t) override {}
    Answer rankOf(const BoardKey& key) const override { return ranks_->rankOf(key); }
    std::optional<std::int64_t> changeStamp() const override { return ranks_->stamp(); }
    void changeStampAsync(std::function<void(std::optional<std::int64_t>)> done) const override
    {
        ranks_->stampAsync(std::move(done));
    }
    void stopAsync() override { ranks_->stopStampReads(); }

private:
    std::shared_ptr<RedisRanks> ranks_;
};

} // namespace velnor::server
