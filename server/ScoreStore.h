#pragma once

#include "RankCache.h"
#include "Skor.h"
#include "WalCheckpointer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::server {

// Players, their submissions and the board, in one SQLite file.
//
// The board is the table `best` (one row per player) ordered by the index
// (neg_score, seq): higher score first, and on equal scores the earlier
// submission first. A rank is 1 + the rows ahead in that index, so ranks are
// unique and run 1..N. One writer connection (serialised here, and by
// BEGIN IMMEDIATE against other processes); readers come from a small pool.
//
// Ranks come from a RankCache of best_board, loaded when the store opens and
// changed only once a write has committed. It holds only while this store is
// the one writer of the board: another program writing `best` meanwhile goes
// unseen until the next start.
class ScoreStore {
public:
    static constexpr int kBoardRows = 16;

    explicit ScoreStore(const std::string& path);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // The player's name, creating the player with a default name on first sight.
    // A non-empty country (ISO code) becomes the player's; "" keeps what is stored.
    std::string login(std::string_view device, std::string_view country = {});
    // Sets the name, creating the player if new.
    void rename(std::string_view device, std::string_view name);
    // The first `limit` rows of the board.
    std::vector<Skor> best(int limit = kBoardRows);
    // Records a finished game and answers with the rows around the player's
    // place after it. The game is committed before this returns.
    std::vector<Skor> submit(std::string_view device, std::int32_t puan, std::int32_t sure,
                             std::int32_t seviye, int rows = kBoardRows);
    // Up to `rows` rows of the board around the player's best; empty if the
    // player has no score.
    std::vector<Skor> around(std::string_view device, int rows = kBoardRows);

    // Prefix of the names given to new players; the player's number follows.
    static constexpr const char* kDefaultNamePrefix = "Oyuncu";

private:
    struct Writer;
    struct Reader;
    class ReaderLease;

    std::unique_ptr<Reader> acquireReader();
    void releaseReader(std::unique_ptr<Reader> r);
    std::vector<Skor> aroundWith(Reader& r, std::string_view device, int rows);
    void loadRanks();

    std::string path_;
    // Before the writer, so that it outlives the writer's WAL hook.
    WalCheckpointer checkpointer_;
    std::mutex writerMutex_;
    std::unique_ptr<Writer> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Reader>> idle_;
    // Held exclusively across each COMMIT that changes the board and the
    // matching cache update, and shared while a reader opens its snapshot and
    // takes a rank: a rank and the rows read around it always see the same board.
    std::shared_mutex ranksMutex_;
    RankCache ranks_;
};

} // namespace velnor::server
