#pragma once

#include "BatchWriter.h"
#include "BoardStore.h"
#include "RankIndex.h"
#include "Skor.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace boost::asio {
class thread_pool;
}

namespace velnor::server {

// The board as the requests see it: a BoardStore (where it lives), a
// RankIndex (where ranks come from) and the group-committing writer between
// them. Knows neither SQL nor HTTP.
//
// Reads go straight to the store and never queue behind a write. Writes go
// through the writer and are answered on its thread once durable; the
// synchronous forms wait for that.
class ScoreBoard {
public:
    static constexpr int kBoardRows = 16;

    ScoreBoard(std::unique_ptr<BoardStore> store, std::unique_ptr<RankIndex> ranks, BatchWriter::Options writes = {});
    ~ScoreBoard();
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;

    // The first `limit` rows of the board.
    std::vector<Skor> best(int limit = kBoardRows);
    // The first rows, handed to `done` maybe on another thread: on a shared
    // board the serving thread does not wait on the rank index's change stamp.
    // `defer` runs what has to read the database on a serving thread.
    using RowsDone = std::function<void(std::vector<Skor> rows, std::exception_ptr error)>;
    using Defer = std::function<void(std::function<void()>)>;
    void bestAsync(RowsDone done, const Defer& defer);
    // The same, with the device's own row marked (sen) when it is among them.
    // Read past the cache: the rows' keys tell which is the device's.
    std::vector<Skor> bestFor(std::string_view device, int limit = kBoardRows);
    // Runs a read of the board. A shared board's reads wait on the network
    // (its database, its rank index): they run on threads of the board's own
    // (kNetworkReadThreads), so that a serving thread never waits for one. A
    // local board's run through `local`.
    void readAsync(std::function<void()> task, const Defer& local);
    static constexpr int kNetworkReadThreads = 16;
    // Up to `rows` rows around the player's best (7 ahead and 8 behind for 16
    // when the board allows), each with its real rank, the player's own
    // marked (sen); empty if the player has no score.
    std::vector<Skor> around(std::string_view device, int rows = kBoardRows);

    // The answer to a game that is stored: the rows around the player, or,
    // when the ranks can't be read (the rank index is away), the first rows of
    // the board, whose ranks need no index; empty when the board can't be read
    // at all. Never a failure: the game is stored, and a client told
    // otherwise would send it again.
    std::vector<Skor> rowsAfterGame(std::string_view device, int rows = kBoardRows);

    // The player's name when the login changes nothing (a known player whose
    // country stays); nullopt when it needs loginAsync.
    std::optional<std::string> knownLogin(std::string_view device, std::string_view country);

    using NameDone = std::function<void(std::string name, std::exception_ptr error)>;
    using WriteDone = std::function<void(std::exception_ptr error)>;
    // Creates the player on first sight with a default name. A non-empty
    // country (ISO code) becomes the player's; "" keeps what is stored.
    void loginAsync(std::string device, std::string country, NameDone done);
    // Sets the name, creating the player if new.
    void renameAsync(std::string device, std::string name, WriteDone done);
    // Records a finished game; done, once it is durable, with the answer's
    // rows (those of rowsAfterGame()), through `defer` (a local board) or on a
    // thread of the board's own (a shared one), never on the writer's.
    void submitAsync(std::string device, std::int32_t puan, std::int32_t sure, std::int32_t seviye, RowsDone done,
                     const Defer& defer);

    // Waiting forms; they rethrow the write's error.
    std::string login(std::string_view device, std::string_view country = {});
    void rename(std::string_view device, std::string_view name);
    std::vector<Skor> submit(std::string_view device, std::int32_t puan, std::int32_t sure, std::int32_t seviye,
                             int rows = kBoardRows);

    // "" when the store and the rank index both answer; else what does not.
    std::string unready();

    std::int64_t batchesCommitted() const { return writer_.batchesCommitted(); }
    BoardStore& store() { return *store_; }
    RankIndex& ranks() { return *ranks_; }

private:
    std::vector<Skor> sharedBest(int limit, std::optional<std::int64_t> stamp);
    // A shared board's first rows when they were kept under `stamp`.
    std::optional<std::vector<Skor>> sharedTopAt(std::optional<std::int64_t> stamp);

    std::unique_ptr<BoardStore> store_;
    std::unique_ptr<RankIndex> ranks_;
    // The first rows, as read under a writer generation: most reads of a busy
    // board are best scores, and between two commits they are all the same.
    std::shared_mutex topMutex_;
    std::optional<std::uint64_t> topGeneration_;
    std::vector<Skor> top_;
    std::optional<std::int64_t> topStamp_; // a shared board's
    std::unique_ptr<boost::asio::thread_pool> reads_; // a shared board's network reads
    BatchWriter writer_; // last: stopped first, while the store and the index still stand
};

struct BoardOptions {
    BatchWriter::Options writes;
    int checkpointPages = 0; // 0: the store's default
    int resetPages = 0;
    // A PostgreSQL board only: where its ranks live (redis://HOST:PORT), and
    // how often a server checks them against the database.
    std::string redis;
    std::chrono::milliseconds keeperPeriod{0}; // 0: the store's default
};

// The board named by --db: a SQLite file, or a PostgreSQL database
// (postgresql://...) with its ranks in Redis. Throws StoreError when it can't
// be opened (a SQLite file: exclusively) for writing.
std::unique_ptr<ScoreBoard> openScoreBoard(const std::string& db, const BoardOptions& options = {});

} // namespace velnor::server
