/*
 * Keeps players, submissions and the board in SQLite and answers with slices of the board. Changes
 * go through a single writer connection under writerMutex_, while reads borrow query-only
 * connections from a pool. Ranks come from an in-memory cache that is loaded at start and changed
 * together with each commit that alters the board. A submission takes writerMutex_ first and
 * ranksMutex_ second, then reads the player's surroundings after both are released. Readers hold
 * ranksMutex_ shared while they start their snapshot and look up the rank, so both describe the
 * same board.
 */
#include "ScoreStore.h"

#include "BoardQueries.h"
#include "SqliteStatement.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velnor::server {

using namespace board_sql;

namespace {

// Ranks beyond the 32-bit range are clamped to its maximum instead of wrapping to negative
// numbers.
std::int32_t toRank(std::int64_t r)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(r, std::numeric_limits<std::int32_t>::max()));
}

Skor rowToSkor(SqliteStatement::Use& q, std::int64_t rank)
{
    // Scores come in as 32-bit values, so their negation fits back.
    return Skor{toRank(rank), static_cast<std::int32_t>(-q.int64(0)), q.text(1), q.text(2)};
}

} // namespace

struct ScoreStore::Writer {
    // Only BEGIN and COMMIT are prepared here, as they need no tables. The rest must wait for
    // createStatements, because a new database has no schema yet.
    explicit Writer(const std::string& path)
        : db(path, SqliteConnection::Mode::ReadWrite), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT")
    {
    }

    void createStatements()
    {
        insertPlayer = std::make_unique<SqliteStatement>(db, kInsertPlayer);
        setCountry = std::make_unique<SqliteStatement>(db, kSetCountry);
        upsertName = std::make_unique<SqliteStatement>(db, kUpsertName);
        playerId = std::make_unique<SqliteStatement>(db, kPlayerId);
        playerName = std::make_unique<SqliteStatement>(db, kPlayerName);
        insertSubmission = std::make_unique<SqliteStatement>(db, kInsertSubmission);
        upsertBest = std::make_unique<SqliteStatement>(db, kUpsertBest);
        bestOfPlayer = std::make_unique<SqliteStatement>(db, kBestOfPlayer);
    }

    // Declared first so that it is destroyed after the statements.
    SqliteConnection db;
    SqliteStatement begin;
    SqliteStatement commit;
    std::unique_ptr<SqliteStatement> insertPlayer, setCountry, upsertName, playerId, playerName, insertSubmission, upsertBest,
        bestOfPlayer;
};

// Prepares everything on opening, so the schema must already be committed. The connection is
// declared first and therefore outlives its statements.
struct ScoreStore::Reader {
    explicit Reader(const std::string& path)
        : db(path, SqliteConnection::Mode::QueryOnly), begin(db, "BEGIN"), commit(db, "COMMIT"),
          playerName(db, kPlayerName), top(db, kTop), bestOf(db, kBestOf), ahead(db, kAhead), from(db, kFrom)
    {
    }

    SqliteConnection db;
    SqliteStatement begin, commit, playerName, top, bestOf, ahead, from;
};

namespace {

// BEGIN IMMEDIATE .. COMMIT; rolled back if left by an exception.
class WriteTransaction {
public:
    WriteTransaction(SqliteConnection& db, SqliteStatement& begin, SqliteStatement& commit)
        : db_(db), commit_(commit)
    {
        // SQLite refuses a BEGIN inside a transaction, so one left open by an earlier failed
        // rollback is ended first.
        if (!sqlite3_get_autocommit(db.handle()))
            db.execConstant("ROLLBACK");
        begin.use().run();
    }
    ~WriteTransaction()
    {
        // SQLite may already have rolled back by itself after some errors, hence the autocommit
        // test. The plain C call ignores failure, because a destructor must not throw.
        if (!done_ && !sqlite3_get_autocommit(db_.handle()))
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        commit_.use().run();
        // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
        done_ = true;
    }

private:
    SqliteConnection& db_;
    SqliteStatement& commit_;
    bool done_ = false;
};

} // namespace

// Hands a reader back to the pool unless it was left inside a transaction.
class ScoreStore::ReaderLease {
public:
    explicit ReaderLease(ScoreStore& s) : store_(s), reader_(s.acquireReader()) {}
    ~ReaderLease()
    {
        // With autocommit off, the reader is still in a transaction and would carry an old
        // snapshot to its next user. It is then destroyed along with the lease, and the pool opens
        // another when needed.
        if (sqlite3_get_autocommit(reader_->db.handle()))
            store_.releaseReader(std::move(reader_));
    }
    Reader& operator*() { return *reader_; }
    Reader* operator->() { return reader_.get(); }

private:
    ScoreStore& store_;
    std::unique_ptr<Reader> reader_;
};

ScoreStore::ScoreStore(const std::string& path)
    : path_(path), checkpointer_(path), writer_(std::make_unique<Writer>(path))
{
    {
        // The version is read under the write lock, so no other process can change the schema
        // between this check and kSchema.
        WriteTransaction tx(writer_->db, writer_->begin, writer_->commit);
        std::int64_t version = 0;
        {
            SqliteStatement uv(writer_->db, "PRAGMA user_version");
            auto q = uv.use();
            if (q.step())
                version = q.int64(0);
        }
        // SQLite reports 0 for a database whose user_version was never set, which is taken to mean
        // a new one.
        if (version == 0)
            writer_->db.execConstant(kSchema);
        else if (version != kSchemaVersion)
            throw SqliteError(SQLITE_ERROR, "database has an unknown schema version");
        // Inside the write lock, so the cache starts as exactly the board that is committed.
        loadRanks();
        tx.commit();
    }
    // Possible only now that the tables exist.
    writer_->createStatements();
    checkpointer_.attach(writer_->db);
}

// The query must deliver keys in strictly ascending order, or append throws and construction
// fails. No ranksMutex_ is taken, since only the constructor calls this.
void ScoreStore::loadRanks()
{
    ranks_.clear();
    SqliteStatement keys(writer_->db, kBoardKeys);
    auto q = keys.use();
    while (q.step())
        ranks_.append(BoardKey{q.int64(0), q.int64(1)});
}

ScoreStore::~ScoreStore() = default;

std::unique_ptr<ScoreStore::Reader> ScoreStore::acquireReader()
{
    {
        // The lock covers the pool alone; opening a new connection happens after it is released
        // and does not hold up other threads.
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto r = std::move(idle_.back());
            idle_.pop_back();
            return r;
        }
    }
    // At most one reader per request thread ever gets opened.
    return std::make_unique<Reader>(path_);
}

void ScoreStore::releaseReader(std::unique_ptr<Reader> r)
{
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(r));
}

std::string ScoreStore::login(std::string_view device, std::string_view country)
{
    {
        // Most logins change nothing and take no write lock.
        ReaderLease r(*this);
        auto q = r->playerName.use();
        q.bind(1, device);
        // Enough when the player exists and the country is either unknown or unchanged. Otherwise
        // the lease ends with this scope, before the thread waits for the writer.
        if (q.step() && (country.empty() || q.text(1) == country))
            return q.text(0);
    }
    std::lock_guard lock(writerMutex_);
    Writer& w = *writer_;
    WriteTransaction tx(w.db, w.begin, w.commit);
    {
        // This also runs for known players whose country changed, so the statement has to tolerate
        // an existing row.
        auto ins = w.insertPlayer->use();
        ins.bind(1, device).bind(3, std::string_view(kDefaultNamePrefix)).run();
    }
    if (!country.empty())
        w.setCountry->use().bind(1, device).bind(2, country).run();
    std::string name;
    {
        // Read again inside the transaction, because a known player has a chosen or earlier name
        // rather than a new default.
        auto q = w.playerName->use();
        q.bind(1, device);
        if (q.step())
            name = q.text(0);
    }
    tx.commit();
    return name;
}

// Names are no part of a BoardKey, so the rank cache needs no change and no lock.
void ScoreStore::rename(std::string_view device, std::string_view name)
{
    std::lock_guard lock(writerMutex_);
    Writer& w = *writer_;
    WriteTransaction tx(w.db, w.begin, w.commit);
    w.upsertName->use().bind(1, device).bind(2, name).run();
    tx.commit();
}

std::vector<Skor> ScoreStore::best(int limit)
{
    std::vector<Skor> rows;
    ReaderLease r(*this);
    // Declared after the lease, so the statement is released before the reader returns to the
    // pool, where another thread may take it.
    auto q = r->top.use();
    q.bind(1, static_cast<std::int64_t>(limit));
    // The rank is the row's position in the result, starting at 1, so kTop has to return the best
    // rows first.
    while (q.step())
        rows.push_back(rowToSkor(q, static_cast<std::int64_t>(rows.size()) + 1));
    return rows;
}

std::vector<Skor> ScoreStore::submit(std::string_view device, std::int32_t puan, std::int32_t sure,
                                     std::int32_t seviye, int rows)
{
    {
        std::lock_guard lock(writerMutex_);
        Writer& w = *writer_;
        WriteTransaction tx(w.db, w.begin, w.commit);
        w.insertPlayer->use().bind(1, device).bind(3, std::string_view(kDefaultNamePrefix)).run();
        std::int64_t player = 0;
        {
            auto q = w.playerId->use();
            q.bind(1, device);
            if (!q.step())
                throw SqliteError(SQLITE_ERROR, "player vanished inside its transaction");
            player = q.int64(0);
        }
        std::int64_t seq = 0;
        {
            auto q = w.insertSubmission->use();
            q.bind(1, player).bind(2, std::int64_t{puan}).bind(3, std::int64_t{sure}).bind(4, std::int64_t{seviye});
            if (!q.step())
                throw SqliteError(SQLITE_ERROR, "submission got no sequence number");
            seq = q.int64(0);
        }
        std::optional<BoardKey> replaced;
        {
            // Read before the upsert overwrites it: this is the key the cache must drop.
            auto q = w.bestOfPlayer->use();
            q.bind(1, player);
            if (q.step())
                replaced = BoardKey{q.int64(0), q.int64(1)};
        }
        std::optional<BoardKey> placed;
        {
            auto q = w.upsertBest->use();
            // Widened before negation, since the negative of the smallest 32-bit value does not
            // fit in 32 bits. Negated scores sort the highest first, and seq decides between equal
            // ones.
            q.bind(1, player).bind(2, -std::int64_t{puan}).bind(3, seq);
            // A returned row means the board changed; without one, the submission is stored but
            // the cache stays as it is.
            if (q.step())
                placed = BoardKey{q.int64(0), q.int64(1)};
            q.run(); // to the end, or the change is not done
        }
        // Committed before anything is answered: an acknowledged game survives a kill.
        // The cache changes only after COMMIT succeeds, so a failed game never enters it.
        if (!placed) {
            tx.commit();
        } else {
            // Held across COMMIT and the cache update: otherwise a reader could see the new board
            // with the old ranks and find its key missing.
            std::unique_lock ranksLock(ranksMutex_);
            tx.commit();
            // If 800 points with seq 40 replace 500 points with seq 12, {-500, 12} leaves and
            // {-800, 40} enters, which keeps one key per player.
            if (replaced)
                ranks_.erase(*replaced);
            ranks_.insert(*placed);
        }
    }
    // Runs outside writerMutex_, so other submissions need not wait. The window may therefore
    // already include games committed after this one.
    return around(device, rows);
}

std::vector<Skor> ScoreStore::around(std::string_view device, int rows)
{
    ReaderLease r(*this);
    // One snapshot for the rank and both neighbour reads.
    r->begin.use().run();
    // If this throws, COMMIT is skipped and the lease discards the reader instead of pooling it.
    auto out = aroundWith(*r, device, rows);
    r->commit.use().run();
    return out;
}

std::vector<Skor> ScoreStore::aroundWith(Reader& r, std::string_view device, int rows)
{
    std::vector<Skor> out;
    if (rows <= 0)
        return out;
    std::int64_t neg = 0, seq = 0, rank = 0;
    {
        // The snapshot starts with this first read; no board change can commit
        // between it and the cache lookup.
        std::shared_lock ranksLock(ranksMutex_);
        auto q = r.bestOf.use();
        q.bind(1, device);
        // A player without a board entry gets an empty list, not an error.
        if (!q.step())
            return out;
        neg = q.int64(0);
        seq = q.int64(1);
        const auto cached = ranks_.rankOf(BoardKey{neg, seq});
        if (!cached)
            throw std::logic_error("rank cache is out of step with the board");
        // The lock may end here: later reads use the same snapshot, so they still match this rank
        // even if other games commit meanwhile.
        rank = *cached;
    }
    std::vector<Skor> ahead; // nearest first
    {
        auto q = r.ahead.use();
        // Fetches rows - 1 keys, enough to fill the window when nobody is behind. For rank 10 the
        // nearest gets 9, the next 8.
        q.bind(1, neg).bind(2, seq).bind(3, static_cast<std::int64_t>(rows - 1));
        while (q.step())
            ahead.push_back(rowToSkor(q, rank - 1 - static_cast<std::int64_t>(ahead.size())));
    }
    std::vector<Skor> from; // the player, then those behind
    {
        auto q = r.from.use();
        // The range starts at the player's own key, so the first row carries the player's rank.
        q.bind(1, neg).bind(2, seq).bind(3, static_cast<std::int64_t>(rows));
        while (q.step())
            from.push_back(rowToSkor(q, rank + static_cast<std::int64_t>(from.size())));
    }
    // Without the player's own row, behindAvail would become -1.
    if (from.empty())
        return out;

    // Put the player in the middle (7 ahead, 8 behind for 16 rows); near
    // either end of the board, fill the window from the other side.
    const int room = rows - 1;
    const int behindAvail = static_cast<int>(from.size()) - 1;
    const int aheadAvail = static_cast<int>(ahead.size());
    // For 16 rows, room is 15. With plenty on both sides this gives 7 ahead and 8 behind; with
    // only 3 behind, max(7, 12) gives 12 ahead; at rank 3 just 2 are ahead, which leaves 13
    // behind.
    const int nAhead = std::min(aheadAvail, std::max(room / 2, room - behindAvail));
    const int nBehind = std::min(behindAvail, room - nAhead);

    out.reserve(static_cast<std::size_t>(nAhead + 1 + nBehind));
    // The list ahead is nearest first, so it is walked backwards to put the ranks in ascending
    // order.
    for (int i = nAhead - 1; i >= 0; --i)
        out.push_back(ahead[static_cast<std::size_t>(i)]);
    // Includes nBehind itself, because index 0 is the player.
    for (int i = 0; i <= nBehind; ++i)
        out.push_back(from[static_cast<std::size_t>(i)]);
    return out;
}

} // namespace velnor::server
