/*
 * Keeps the score board in one SQLite file, with a single connection that writes and a pool of
 * connections that read. Opening locks the file, creates or upgrades the schema in one transaction
 * and only then prepares the writer's statements, which need the tables. Reads borrow a connection
 * through ReaderLease, and those whose queries must agree with each other run them inside a
 * Transaction. commit() takes the checkpointer's write turn, applies the batch through writeOne()
 * and reads the rows for the answers before the transaction ends.
 */
#include "SqliteBoardStore.h"

#include "BoardQueries.h"
#include "SqliteStatement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velnor::server {

using namespace board_sql;

namespace {

// Relies on the column order of the queries read through it (top, ahead and from): the two key
// parts first, then the two texts. A change to one of those SELECT lists has to keep it.
BoardRow rowOf(SqliteStatement::Use& q)
{
    return BoardRow{BoardKey{q.int64(0), q.int64(1)}, q.text(2), q.text(3)};
}

std::int64_t versionOf(SqliteStatement& s)
{
    // A query without a row counts as version 0.
    auto q = s.use();
    return q.step() ? q.int64(0) : 0;
}

// The rows before `key` (nearest first) and from it on, `ahead` and `from` of them.
void readNeighbours(SqliteStatement& aheadOf, SqliteStatement& fromOf, BoardNeighbourhood& out, int ahead, int from)
{
    // The caller must have set out.key. Rows are appended to the lists, so a second read into the
    // same result needs them cleared first.
    const BoardKey key = *out.key;
    if (ahead > 0) {
        auto q = aheadOf.use();
        q.bind(1, key.negScore).bind(2, key.seq).bind(3, static_cast<std::int64_t>(ahead));
        while (q.step())
            out.ahead.push_back(rowOf(q));
    }
    // This side includes the key's own row, so `from` = 1 asks for that row alone.
    if (from > 0) {
        auto q = fromOf.use();
        q.bind(1, key.negScore).bind(2, key.seq).bind(3, static_cast<std::int64_t>(from));
        while (q.step())
            out.from.push_back(rowOf(q));
    }
}

// The rows of a window of `rows` around the key: half of the others ahead and
// the rest behind, or, near either end of the board, more from the other side
// (read again, wider, only there).
void readWindow(SqliteStatement& aheadOf, SqliteStatement& fromOf, BoardNeighbourhood& out, int rows)
{
    // With rows = 10, room is 9, ahead is 4 and from is 6: the player's own row and 5 behind it.
    // With rows = 1 only the own row is read.
    const int room = rows - 1;
    const auto ahead = static_cast<std::size_t>(room / 2);
    const auto from = static_cast<std::size_t>(room) - ahead + 1;
    readNeighbours(aheadOf, fromOf, out, static_cast<int>(ahead), static_cast<int>(from));
    // A side is short when it ran out of rows while the other side was filled and may have more.
    // If both are short, the whole board is already in hand and a second read would add nothing.
    const bool topShort = out.ahead.size() < ahead && out.from.size() == from;
    const bool bottomShort = out.from.size() < from && out.ahead.size() == ahead;
    if (topShort || bottomShort) {
        out.ahead.clear();
        out.from.clear();
        // Each side is now read as wide as the window could ever need: with rows = 10, up to 9
        // ahead and 10 from the key on.
        readNeighbours(aheadOf, fromOf, out, room, rows);
        const auto total = static_cast<std::size_t>(rows);
        // For a player in third place and rows = 10, ahead holds 2 rows, so from is cut to 8. At
        // the other end, 3 rows in from leave 7 ahead; that list is nearest first, so the cut
        // drops the farthest rows.
        if (topShort)
            out.from.resize(std::min(out.from.size(), total - out.ahead.size()));
        else
            out.ahead.resize(std::min(out.ahead.size(), total - out.from.size()));
    }
}

} // namespace

SqliteBoardStore::FileLock::FileLock(const std::string& path)
{
    // A missing file is created empty, which the store's constructor then sees as schema version
    // 0. O_CLOEXEC keeps a program started by this process from inheriting the descriptor, and
    // with it the lock.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw StoreError(false, "cannot open " + path + " for writing: " + std::strerror(errno));
    // The checks run in order and stop at the first that fails. LOCK_NB makes a held lock an
    // immediate refusal instead of a wait.
    struct stat st {};
    std::string why;
    if (::fstat(fd_, &st) != 0)
        why = std::string("cannot stat: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        // Even where the system would let us (root), a file marked read-only is not ours to write.
        why = "the file is read-only";
    else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        why = errno == EWOULDBLOCK
                  ? "another velnor-server holds its lock (an exclusive flock on " + path + ")"
                  : std::string("cannot lock it: ") + std::strerror(errno);
    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed by hand here.
    if (!why.empty()) {
        ::close(fd_);
        throw StoreError(false, "database " + path + ": " + why);
    }
}

SqliteBoardStore::FileLock::~FileLock()
{
    ::close(fd_);
}

struct SqliteBoardStore::Writer {
    // BEGIN IMMEDIATE takes the write lock at the start, so waiting for another writer happens
    // there, under the busy timeout, and not halfway through a batch. These two statements need no
    // tables and can be prepared before the schema exists.
    explicit Writer(const std::string& path)
        : db(path, SqliteConnection::Mode::ReadWrite), begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT")
    {
    }

    // Must run after the schema is in place, since preparing a statement fails when its table is
    // missing. Until then these pointers are null and commit() can't be used.
    void createStatements()
    {
        insertPlayer = std::make_unique<SqliteStatement>(db, kInsertPlayer);
        setCountry = std::make_unique<SqliteStatement>(db, kSetCountry);
        upsertName = std::make_unique<SqliteStatement>(db, kUpsertName);
        playerId = std::make_unique<SqliteStatement>(db, kPlayerId);
        playerName = std::make_unique<SqliteStatement>(db, kPlayerName);
        isRetry = std::make_unique<SqliteStatement>(db, kIsRetry);
        insertSubmission = std::make_unique<SqliteStatement>(db, kInsertSubmission);
        upsertBest = std::make_unique<SqliteStatement>(db, kUpsertBest);
        bestOfPlayer = std::make_unique<SqliteStatement>(db, kBestOfPlayer);
        version = std::make_unique<SqliteStatement>(db, kBoardVersion);
        ahead = std::make_unique<SqliteStatement>(db, kAhead);
        from = std::make_unique<SqliteStatement>(db, kFrom);
    }

    // Declared first so that it is destroyed after the statements.
    SqliteConnection db;
    SqliteStatement begin;
    SqliteStatement commit;
    std::unique_ptr<SqliteStatement> insertPlayer, setCountry, upsertName, playerId, playerName, isRetry, insertSubmission,
        upsertBest, bestOfPlayer, version, ahead, from;
};

struct SqliteBoardStore::Reader {
    // Prepares all its statements at once, so a reader may be opened only after the store's
    // constructor has set up the schema. The plain BEGIN takes no lock; the snapshot starts at the
    // first read after it.
    explicit Reader(const std::string& path)
        : db(path, SqliteConnection::Mode::QueryOnly), begin(db, "BEGIN"), commit(db, "COMMIT"),
          playerName(db, kPlayerName), top(db, kTop), bestOf(db, kBestOf), ahead(db, kAhead), from(db, kFrom),
          version(db, kBoardVersion), keys(db, kBoardKeys)
    {
    }

    // Declared before the statements, so that they are finalised before the connection closes.
    SqliteConnection db;
    SqliteStatement begin, commit, playerName, top, bestOf, ahead, from, version, keys;
};

namespace {

// BEGIN .. COMMIT; rolled back if left by an exception.
class Transaction {
public:
    Transaction(SqliteConnection& db, SqliteStatement& begin, SqliteStatement& commit) : db_(db), commit_(commit)
    {
        // Autocommit is off while a transaction is open. One left over is rolled back first,
        // because BEGIN fails inside another transaction.
        if (!sqlite3_get_autocommit(db.handle()))
            db.execConstant("ROLLBACK");
        begin.use().run();
    }
    ~Transaction()
    {
        // Calls SQLite directly because execConstant() throws, and an exception from a destructor
        // that runs during unwinding would end the program. The autocommit test skips the rollback
        // when SQLite has already rolled back by itself.
        if (!done_ && !sqlite3_get_autocommit(db_.handle()))
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        // If COMMIT throws, done_ stays false and the destructor rolls the transaction back.
        commit_.use().run();
        done_ = true;
    }

private:
    SqliteConnection& db_;
    SqliteStatement& commit_;
    bool done_ = false;
};

} // namespace

// Hands a reader back to the pool unless it was left inside a transaction.
class SqliteBoardStore::ReaderLease {
public:
    explicit ReaderLease(SqliteBoardStore& s) : store_(s)
    {
        {
            // The mutex covers only the pool, so a slow opening of a new connection below doesn't
            // hold up other requests.
            std::lock_guard lock(s.poolMutex_);
            if (!s.idle_.empty()) {
                reader_ = std::move(s.idle_.back());
                s.idle_.pop_back();
            }
        }
        // At most one reader per concurrent request ever gets opened.
        if (!reader_)
            reader_ = std::make_unique<Reader>(s.path_);
    }
    ~ReaderLease()
    {
        // A reader still inside a transaction is not returned: it is destroyed with this lease,
        // which closes its connection. Statements and transactions must be declared after the
        // lease, so that they end before this test.
        if (sqlite3_get_autocommit(reader_->db.handle())) {
            std::lock_guard lock(store_.poolMutex_);
            store_.idle_.push_back(std::move(reader_));
        }
    }
    Reader& operator*() { return *reader_; }
    Reader* operator->() { return reader_.get(); }

private:
    SqliteBoardStore& store_;
    std::unique_ptr<Reader> reader_;
};

// What SQLite says on opening (a file that is not a database, an unknown schema) names no
// file; the operator is told which one.
SqliteBoardStore::SqliteBoardStore(const std::string& path, const Options& options)
try : lock_(path), path_(path),
      checkpointer_(std::make_unique<WalCheckpointer>(path, options.checkpointPages, options.resetPages)),
      writer_(std::make_unique<Writer>(path))
{
    // Checked before the schema work, so that the refusal says why instead of failing on the first
    // write.
    if (sqlite3_db_readonly(writer_->db.handle(), "main") == 1)
        throw StoreError(false, "database " + path + " can only be read");
    {
        // Reading the version and changing the schema share one transaction: a failure on the way
        // leaves the file as it was.
        Transaction tx(writer_->db, writer_->begin, writer_->commit);
        std::int64_t version = 0;
        {
            SqliteStatement uv(writer_->db, "PRAGMA user_version");
            auto q = uv.use();
            if (q.step())
                version = q.int64(0);
        }
        // SQLite reports user_version 0 for a new file. Version 1 is upgraded in place, the
        // current version is left alone, and any other number is refused, so a file of a newer
        // schema is not touched.
        if (version == 0)
            writer_->db.execConstant(kSchema);
        else if (version == 1)
            writer_->db.execConstant(kUpgradeFrom1);
        else if (version != kSchemaVersion)
            throw SqliteError(SQLITE_ERROR, "unknown schema version");
        tx.commit();
    }
    writer_->createStatements();
    // From here on the writer's commits report the size of the WAL to the checkpointer instead of
    // running SQLite's own checkpoint.
    checkpointer_->attach(writer_->db);
} catch (const SqliteError& e) {
    // The members are already destroyed here, so only the parameter `path` may be used, not path_.
    // Errors that are not SqliteError, such as those of FileLock, pass by unchanged; they name the
    // file themselves.
    throw SqliteError(e.code(), "database " + path + ": " + e.what());
}

SqliteBoardStore::~SqliteBoardStore()
{
    // Connections close before the checkpointer and the lock.
    idle_.clear();
    writer_.reset();
}

std::optional<PlayerInfo> SqliteBoardStore::player(std::string_view device)
{
    ReaderLease r(*this);
    auto q = r->playerName.use();
    q.bind(1, device);
    if (!q.step())
        return std::nullopt;
    return PlayerInfo{q.text(0), q.text(1)};
}

std::vector<BoardRow> SqliteBoardStore::top(int limit)
{
    std::vector<BoardRow> rows;
    ReaderLease r(*this);
    // A single SELECT sees one snapshot by itself, so no transaction is needed.
    auto q = r->top.use();
    q.bind(1, static_cast<std::int64_t>(limit));
    while (q.step())
        rows.push_back(rowOf(q));
    return rows;
}

BoardNeighbourhood SqliteBoardStore::around(std::string_view device, int ahead, int from)
{
    BoardNeighbourhood out;
    ReaderLease r(*this);
    // One snapshot for the version, the key and both neighbour reads.
    Transaction tx(r->db, r->begin, r->commit);
    // This first read fixes the snapshot for the queries that follow.
    out.version = versionOf(r->version);
    {
        auto q = r->bestOf.use();
        q.bind(1, device);
        // A device without a best score gets the version alone: no key and two empty lists.
        if (!q.step()) {
            tx.commit();
            return out;
        }
        out.key = BoardKey{q.int64(0), q.int64(1)};
    }
    readNeighbours(r->ahead, r->from, out, ahead, from);
    tx.commit();
    return out;
}

std::int64_t SqliteBoardStore::forEachKey(const std::function<void(const BoardKey&)>& visit)
{
    // The snapshot stays open while `visit` runs, so a slow visitor can hold off the
    // checkpointer's reset of the WAL. If `visit` throws, the transaction is rolled back.
    ReaderLease r(*this);
    Transaction tx(r->db, r->begin, r->commit);
    // Belongs to the same snapshot as the keys, so the caller knows exactly which state of the
    // board it was given.
    const std::int64_t version = versionOf(r->version);
    {
        auto q = r->keys.use();
        while (q.step())
            visit(BoardKey{q.int64(0), q.int64(1)});
    }
    tx.commit();
    return version;
}

BatchResult SqliteBoardStore::commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline)
{
    // The writer connection is used from here on, before the turn is taken, so calls to commit()
    // must not overlap.
    Writer& w = *writer_;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With 250 ms left SQLite retries a busy lock for about that long. The floor of 1 ms matters
    // because zero or less would switch the busy handler off.
    sqlite3_busy_timeout(w.db.handle(), static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
    BatchResult result;
    result.writes.resize(batch.size());
    // Declared before the transaction, so that it is let go only after the commit or rollback.
    const auto turn = checkpointer_->writeTurn();
    Transaction tx(w.db, w.begin, w.commit);
    std::vector<std::int64_t> players(batch.size());
    // An exception from any write leaves the loop and rolls back the whole batch: either all of it
    // is stored or none.
    for (std::size_t i = 0; i < batch.size(); ++i)
        players[i] = writeOne(batch[i], result.writes[i]);
    // Read after all the writes and inside their transaction, so it is the version that includes
    // them.
    result.version = versionOf(*w.version);
    // The answers' rows, once the whole batch is in: the writer's page cache
    // stays warm across its transactions, while a reader's is dropped at every
    // commit, so the same rows cost far less here than in a read of their own.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const int rows = batch[i].rowsAround;
        if (batch[i].kind != BoardWrite::Kind::Submit || rows <= 0)
            continue;
        // Each answer shows the board after the entire batch: of two games by one player, both get
        // the same final rows if they ask for the same number.
        BoardNeighbourhood& n = result.writes[i].around.emplace();
        n.version = result.version;
        {
            auto q = w.bestOfPlayer->use();
            q.bind(1, players[i]);
            // Leaves the answer with a version but no key and no rows.
            if (!q.step())
                continue;
            n.key = BoardKey{q.int64(0), q.int64(1)};
        }
        readWindow(*w.ahead, *w.from, n, rows);
    }
    tx.commit();
    return result;
}

std::int64_t SqliteBoardStore::writeOne(const BoardWrite& write, BoardWriteResult& out)
{
    Writer& w = *writer_;
    const std::string_view prefix(kDefaultNamePrefix);
    switch (write.kind) {
    case BoardWrite::Kind::Login: {
        w.insertPlayer->use().bind(1, write.device).bind(3, prefix).run();
        // An empty text means the country is not known and leaves the stored one untouched.
        if (!write.text.empty())
            w.setCountry->use().bind(1, write.device).bind(2, write.text).run();
        // Read back from the table, so the answer carries the name that is actually stored.
        auto q = w.playerName->use();
        q.bind(1, write.device);
        if (q.step())
            out.name = q.text(0);
        return 0;
    }
    case BoardWrite::Kind::Rename:
        w.upsertName->use().bind(1, write.device).bind(2, write.text).run();
        out.name = write.text;
        return 0;
    case BoardWrite::Kind::Submit:
        break;
    }
    // Most games are of known players: look first, create only when missing.
    const auto playerOf = [&]() -> std::optional<std::int64_t> {
        // The statement is reset when the lambda returns, which lets the second call below bind
        // and run it again.
        auto q = w.playerId->use();
        q.bind(1, write.device);
        if (!q.step())
            return std::nullopt;
        return q.int64(0);
    };
    // Still empty after the insert would mean that the row just written can't be seen, so the
    // batch is given up.
    std::optional<std::int64_t> known = playerOf();
    if (!known) {
        w.insertPlayer->use().bind(1, write.device).bind(3, prefix).run();
        known = playerOf();
        if (!known)
            throw SqliteError(SQLITE_ERROR, "player vanished inside its transaction");
    }
    const std::int64_t player = *known;
    {
        // The same score, time and level by the same player within the window counts as a resend.
        // out.added stays empty, yet the id is returned, so commit() can still read the rows
        // around the player.
        auto q = w.isRetry->use();
        q.bind(1, player)
            .bind(2, std::int64_t{write.puan})
            .bind(3, std::int64_t{write.sure})
            .bind(4, std::int64_t{write.seviye})
            .bind(5, std::int64_t{kRetryWindowSeconds});
        if (q.step())
            return player; // recorded already: the board stays as it is
    }
    std::int64_t seq = 0;
    {
        auto q = w.insertSubmission->use();
        q.bind(1, player)
            .bind(2, std::int64_t{write.puan})
            .bind(3, std::int64_t{write.sure})
            .bind(4, std::int64_t{write.seviye});
        if (!q.step())
            throw SqliteError(SQLITE_ERROR, "submission got no sequence number");
        seq = q.int64(0);
    }
    // Has to be read before the upsert, which may replace this key. It is empty on a player's
    // first game.
    std::optional<BoardKey> previous;
    {
        auto q = w.bestOfPlayer->use();
        q.bind(1, player);
        if (q.step())
            previous = BoardKey{q.int64(0), q.int64(1)};
    }
    auto q = w.upsertBest->use();
    // Negated so that an ascending order puts the best first: 1200 points become -1200, ahead of
    // -900. Widening to 64 bits first keeps the negation of the smallest 32-bit value from
    // overflowing.
    q.bind(1, player).bind(2, -std::int64_t{write.puan}).bind(3, seq);
    // A row comes back only when the best entry changed. Otherwise added and removed both stay
    // empty, which tells the caller that no key on the board moved.
    if (q.step()) {
        out.added = BoardKey{q.int64(0), q.int64(1)};
        out.removed = previous;
    }
    q.run(); // to the end, or the change is not done
    return player;
}

} // namespace velnor::server
