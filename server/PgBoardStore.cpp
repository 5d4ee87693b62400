#include "PgBoardStore.h"

#include "PgConnection.h"
#include "PgQueries.h"

#include <algorithm>
#include <thread>

namespace velnor::server {

using namespace pg_sql;
using Clock = std::chrono::steady_clock;

namespace {

void ignoreNotice(void*, const char*) {}

BoardRow rowOf(const PgResult& r, int i, int first)
{
    return BoardRow{BoardKey{r.int64(i, first), r.int64(i, first + 1)}, r.text(i, first + 2), r.text(i, first + 3)};
}

void prepareReader(PgConnection& c, std::chrono::milliseconds timeout)
{
    PQsetNoticeProcessor(c.handle(), ignoreNotice, nullptr);
    PgParams p;
    p.text(std::to_string(timeout.count()));
    c.prepare("settings", kReaderSettings);
    c.execPrepared("settings", p);
    c.prepare("player", kPlayerName);
    c.prepare("top", kTop);
    c.prepare("around", kAround);
    c.prepare("version", kBoardVersion);
    c.prepare("changes", kChangesSince);
}

std::int64_t lockKey()
{
    return kWriteLock;
}

PgParams lockParams()
{
    PgParams key;
    key.number(lockKey());
    return key;
}

PgParams boundsParams(std::chrono::milliseconds bound)
{
    const std::string ms = std::to_string(std::max<std::int64_t>(bound.count(), 1));
    PgParams p;
    p.text(ms).text(ms);
    return p;
}

// A rebuild catches up without the write lock until a round brings fewer
// changes than this (or for this many rounds), then takes the lock for the rest.
constexpr std::size_t kFewChanges = 2000;
constexpr int kCatchUpRounds = 5;
// How long the last step of a rebuild, and a start-up check, may wait for the lock.
constexpr auto kRankLockWait = std::chrono::milliseconds(5000);
// How long a starting server waits for another one's rebuild.
constexpr auto kStartWait = std::chrono::seconds(60);

} // namespace

struct PgBoardStore::Writer {
    explicit Writer(const std::string& conninfo) : db(conninfo)
    {
        PQsetNoticeProcessor(db.handle(), ignoreNotice, nullptr);
        // An acknowledged score must be on disk: never run with commits that
        // only reach memory, whatever the server's default.
        const PgResult sc = db.execConstant("SHOW synchronous_commit");
        if (sc.rows() == 1 && (sc.text(0, 0) == "off" || sc.text(0, 0) == "local"))
            db.execConstant("SET synchronous_commit = on");
        db.prepare("bounds", kBounds);
        db.prepare("lock", kLock);
        db.prepare("trylock", kTryLock);
        db.prepare("unlock", kUnlock);
        db.prepare("version", kBoardVersion);
        db.prepare("login", kLogin);
        db.prepare("rename", kRename);
        db.prepare("submit", kSubmit);
    }
    PgConnection db;
};

// A reader from the pool, handed back unless it broke.
class PgBoardStore::Lease {
public:
    explicit Lease(PgBoardStore& s) : store_(s), conn_(s.openReader()) {}
    ~Lease()
    {
        if (conn_ && !conn_->broken() && PQtransactionStatus(conn_->handle()) == PQTRANS_IDLE) {
            store_.readers_.give(std::move(conn_));
        }
    }
    PgConnection* operator->() { return conn_.get(); }
    PgConnection& operator*() { return *conn_; }

private:
    PgBoardStore& store_;
    std::unique_ptr<PgConnection> conn_;
};

std::unique_ptr<PgConnection> PgBoardStore::openReader()
{
    return readers_.take([this] {
        auto c = std::make_unique<PgConnection>(conninfo_);
        prepareReader(*c, options_.readTimeout);
        return c;
    });
}

PgBoardStore::Writer& PgBoardStore::writer()
{
    if (writer_ && writer_->db.broken())
        writer_.reset();
    if (!writer_)
        writer_ = std::make_unique<Writer>(conninfo_);
    return *writer_;
}

PgBoardStore::PgBoardStore(const std::string& conninfo, std::shared_ptr<RankPublisher> ranks, const Options& options)
    : conninfo_(conninfo), ranks_(std::move(ranks)), options_(options), readers_("database")
{
    PgConnection setup(conninfo_);
    PQsetNoticeProcessor(setup.handle(), ignoreNotice, nullptr);
    const PgResult enc = setup.execConstant("SHOW server_encoding");
    if (enc.rows() != 1 || enc.text(0, 0) != "UTF8")
        throw PgError(false, "", "the database's encoding is not UTF8 (create it with ENCODING 'UTF8')");
    // Servers starting together: one creates the schema, the others wait.
    setup.execConstant("BEGIN");
    PgParams key;
    key.number(lockKey());
    setup.prepare("xlock", "SELECT pg_advisory_xact_lock($1::bigint)");
    setup.execPrepared("xlock", key);
    if (setup.execConstant(kSchemaExists).text(0, 0) != "t") {
        setup.execConstant(kSchema);
        setup.execConstant(kPlayerFunctions);
        setup.execConstant(kSubmitFunction);
    } else if (const PgResult old = setup.execConstant(kHasSchema);
               old.rows() == 1 && old.int64(0, 0) >= 1 && old.int64(0, 0) < kSchemaVersion) {
        if (old.int64(0, 0) == 1)
            setup.execConstant(kUpgradeFrom1);
        setup.execConstant(kUpgradeFrom2);
        setup.execConstant(kPlayerFunctions);
        setup.execConstant(kSubmitFunction);
    }
    const PgResult meta = setup.execConstant(kHasSchema);
    if (meta.rows() != 1 || meta.int64(0, 0) != kSchemaVersion)
        throw PgError(false, "", "the database holds a board of another schema version");
    board_ = meta.text(0, 1);
    setup.execConstant("COMMIT");

    ranks_->bind(board_);
    // A server starts with a current index: rebuilt by itself, or by another
    // server that is at it already.
    const auto giveUp = Clock::now() + kStartWait;
    for (;;) {
        if (underLock(writer(), [this] { return checkRanks(); }) == RankState::Current || rebuildRanks(writer()))
            break;
        if (Clock::now() > giveUp)
            throw StoreError(true, "the rank index has been rebuilt by another server for too long");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    keeper_ = std::thread([this] { keep(); });
}

PgBoardStore::~PgBoardStore()
{
    {
        std::lock_guard lock(keeperMutex_);
        stopping_ = true;
    }
    keeperWake_.notify_all();
    keeper_.join();
}

template <class F>
auto PgBoardStore::underLock(Writer& session, F&& f) -> decltype(f())
{
    const PgParams key = lockParams();
    session.db.execPrepared("bounds", boundsParams(kRankLockWait));
    session.db.execPrepared("lock", key);
    try {
        auto result = f();
        session.db.execPrepared("unlock", key);
        return result;
    } catch (...) {
        try {
            session.db.execPrepared("unlock", key);
        } catch (const StoreError&) {
            // A broken session let go of the lock as it ended.
        }
        throw;
    }
}

PgBoardStore::RankState PgBoardStore::checkRanks()
{
    Lease r(*this);
    const std::int64_t version = r->execPrepared("version", PgParams()).int64(0, 0);
    if (!ranks_->atVersion(version))
        return RankState::Behind;
    // A current index missed only what moved no score (a name change): move its stamp.
    if (missedPublish_.exchange(false)) {
        try {
            ranks_->moveStamp();
        } catch (...) {
            missedPublish_ = true;
            throw;
        }
    }
    return RankState::Current;
}

std::pair<std::vector<BoardChange>, std::int64_t> PgBoardStore::changesSince(std::int64_t version)
{
    Lease r(*this);
    PgParams p;
    p.number(version);
    // A failure leaves the transaction open, and the lease drops the session.
    r->execConstant("BEGIN");
    r->execConstant(kPlanForValues);
    const PgResult res = r->execPrepared("changes", p);
    r->execConstant("COMMIT");
    std::pair<std::vector<BoardChange>, std::int64_t> out{{}, version};
    for (int i = 0; i < res.rows(); ++i) {
        if (PQgetvalue(res.get(), i, 0)[0] == 'v') {
            out.second = res.int64(i, 1);
            continue;
        }
        BoardChange c{std::nullopt, BoardKey{res.int64(i, 1), res.int64(i, 2)}};
        if (!res.isNull(i, 3))
            c.removed = BoardKey{res.int64(i, 3), res.int64(i, 4)};
        out.first.push_back(c);
    }
    return out;
}

// The whole board is read and sent to the index without the write lock, so
// writes on every server go on meanwhile (their publishes find the index
// behind and are left); the batches committed since are caught up from the
// database, and only the last few, with the swap, are done under the lock.
bool PgBoardStore::rebuildRanks(Writer& session)
{
    if (!ranks_->claimRebuild())
        return false;
    try {
        std::int64_t at = ranks_->buildAside(*this);
        for (int round = 0; round < kCatchUpRounds; ++round) {
            auto [changes, now] = changesSince(at);
            ranks_->applyAside(changes);
            at = now;
            if (changes.size() < kFewChanges)
                break;
        }
        const bool done = underLock(session, [&] {
            auto [changes, now] = changesSince(at);
            ranks_->applyAside(changes);
            const bool missed = missedPublish_.exchange(false); // the fresh stamp covers it
            const bool finished = ranks_->finishRebuild(now);
            if (!finished && missed)
                missedPublish_ = true;
            return finished;
        });
        if (done)
            ++rebuilds_;
        return done;
    } catch (...) {
        try {
            ranks_->abandonRebuild();
        } catch (const StoreError&) {
            // Its lifetime runs out instead.
        }
        throw;
    }
}

void PgBoardStore::keep()
{
    std::unique_ptr<Writer> session;
    std::unique_lock lock(keeperMutex_);
    for (;;) {
        keeperWake_.wait_for(lock, options_.keeperPeriod, [this] { return stopping_ || checkNow_; });
        if (stopping_)
            return;
        checkNow_ = false;
        lock.unlock();
        try {
            if (!session || session->db.broken())
                session = std::make_unique<Writer>(conninfo_);
            // Writes under way publish themselves; check only between them.
            const PgParams key = lockParams();
            if (session->db.execPrepared("trylock", key).text(0, 0) == "t") {
                RankState state = RankState::Current;
                try {
                    state = checkRanks();
                } catch (const StoreError&) {
                }
                session->db.execPrepared("unlock", key);
                if (state == RankState::Behind)
                    rebuildRanks(*session);
            }
        } catch (const StoreError&) {
            session.reset(); // tried again next period
        }
        lock.lock();
    }
}

void PgBoardStore::checkSoon()
{
    {
        std::lock_guard lock(keeperMutex_);
        checkNow_ = true;
    }
    keeperWake_.notify_all();
}

void PgBoardStore::ping()
{
    Lease r(*this);
    r->execPrepared("version", PgParams());
}

std::optional<PlayerInfo> PgBoardStore::player(std::string_view device)
{
    Lease r(*this);
    PgParams p;
    p.bytes(device);
    const PgResult res = r->execPrepared("player", p);
    if (res.rows() == 0)
        return std::nullopt;
    return PlayerInfo{res.text(0, 0), res.text(0, 1)};
}

std::vector<BoardRow> PgBoardStore::top(int limit)
{
    Lease r(*this);
    PgParams p;
    p.number(limit);
    const PgResult res = r->execPrepared("top", p);
    std::vector<BoardRow> rows;
    rows.reserve(static_cast<std::size_t>(res.rows()));
    for (int i = 0; i < res.rows(); ++i)
        rows.push_back(rowOf(res, i, 0));
    return rows;
}

BoardNeighbourhood PgBoardStore::around(std::string_view device, int ahead, int from)
{
    Lease r(*this);
    PgParams p;
    p.bytes(device).number(std::max(ahead, 0)).number(std::max(from, 0));
    const PgResult res = r->execPrepared("around", p);
    BoardNeighbourhood out;
    for (int i = 0; i < res.rows(); ++i) {
        switch (PQgetvalue(res.get(), i, 0)[0]) {
        case 'v':
            out.version = res.int64(i, 1);
            break;
        case 'k':
            out.key = BoardKey{res.int64(i, 1), res.int64(i, 2)};
            break;
        case 'a':
            out.ahead.push_back(rowOf(res, i, 1));
            break;
        default:
            out.from.push_back(rowOf(res, i, 1));
            break;
        }
    }
    // The parts come in the order each was read in; say so rather than trust it.
    std::sort(out.ahead.begin(), out.ahead.end(), [](const BoardRow& a, const BoardRow& b) { return b.key < a.key; });
    std::sort(out.from.begin(), out.from.end(), [](const BoardRow& a, const BoardRow& b) { return a.key < b.key; });
    if (!out.key) {
        out.ahead.clear();
        out.from.clear();
    }
    return out;
}

std::int64_t PgBoardStore::forEachKey(const std::function<void(const BoardKey&)>& visit)
{
    Lease r(*this);
    PgConnection& c = *r;
    c.execConstant("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        const std::int64_t version = c.execPrepared("version", PgParams()).int64(0, 0);
        c.execConstant(kBoardKeysCursor);
        for (;;) {
            const PgResult chunk = c.execConstant(kFetchKeys);
            if (chunk.rows() == 0)
                break;
            for (int i = 0; i < chunk.rows(); ++i)
                visit(BoardKey{chunk.int64(i, 0), chunk.int64(i, 1)});
        }
        c.execConstant("COMMIT");
        return version;
    } catch (...) {
        PgResult(PQexec(c.handle(), "ROLLBACK"));
        throw;
    }
}

// The whole batch in one pipeline, one round trip: the bounds, the lock,
// BEGIN, the version before, one call per write, the version after, COMMIT.
// Returns how many results are to come; 0 when sending failed.
int PgBoardStore::sendBatch(Writer& w, std::span<const BoardWrite> batch, std::chrono::milliseconds bound)
{
    PGconn* conn = w.db.handle();
    const std::string prefix(kDefaultNamePrefix);
    if (PQenterPipelineMode(conn) != 1)
        w.db.fail(nullptr, "cannot start a pipeline");
    int sent = 0;
    bool ok = true;
    const auto send = [&](const char* name, const PgParams& p) {
        ok = ok && PQsendQueryPrepared(conn, name, p.size(), p.values(), p.lengths(), p.formats(), 0) == 1;
        ++sent;
    };
    const auto sendPlain = [&](const char* sql) {
        ok = ok && PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        ++sent;
    };
    send("bounds", boundsParams(bound)); // kBoundsResult
    send("lock", lockParams());          // kLockResult
    sendPlain("BEGIN");
    send("version", PgParams()); // kBeforeResult
    for (const BoardWrite& write : batch) {
        PgParams p;
        switch (write.kind) {
        case BoardWrite::Kind::Login:
            p.bytes(write.device).text(write.text).text(prefix);
            send("login", p);
            break;
        case BoardWrite::Kind::Rename:
            p.bytes(write.device).text(write.text);
            send("rename", p);
            break;
        case BoardWrite::Kind::Submit:
            p.bytes(write.device).number(write.puan).number(write.sure).number(write.seviye).text(prefix);
            send("submit", p);
            break;
        }
    }
    send("version", PgParams());
    sendPlain("COMMIT");
    ok = ok && PQpipelineSync(conn) == 1;
    return ok ? sent : 0;
}

// One result per query sent, then the pipeline's end. A connection that broke
// on the way leaves whether COMMIT went through unknown: the requests are not
// acknowledged (a game sent again is recognised), and the keeper checks the index.
std::vector<PgResult> PgBoardStore::readResults(Writer& w, int sent)
{
    PGconn* conn = w.db.handle();
    std::vector<PgResult> results;
    results.reserve(static_cast<std::size_t>(sent));
    bool lost = sent == 0;
    for (int i = 0; i < sent && !lost; ++i) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            lost = true;
            break;
        }
        results.emplace_back(r);
        while (PGresult* extra = PQgetResult(conn))
            PQclear(extra);
    }
    if (!lost) {
        PgResult sync(PQgetResult(conn));
        lost = !sync.get() || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC;
    }
    if (lost || PQexitPipelineMode(conn) != 1) {
        const std::string why = PQerrorMessage(conn);
        writer_.reset();
        checkSoon();
        throw PgError(true, "", "database connection lost during a batch: " + why);
    }
    return results;
}

// Nothing of the batch was committed: let go of what it held, and throw the
// first error.
void PgBoardStore::failBatch(Writer& w, const std::vector<PgResult>& results)
{
    constexpr std::size_t kLockResult = 1;
    const auto failed = std::find_if(results.begin(), results.end(), [](const PgResult& r) {
        return PQresultStatus(r.get()) == PGRES_FATAL_ERROR;
    });
    std::exception_ptr error;
    try {
        w.db.fail(failed->get(), failed == results.begin() + kLockResult ? "waiting for the board's write lock" : "batch");
    } catch (const PgError&) {
        error = std::current_exception();
    }
    try {
        PgResult(PQexec(w.db.handle(), "ROLLBACK"));
        if (PgConnection::ok(results[kLockResult].get()))
            w.db.execPrepared("unlock", lockParams());
    } catch (const StoreError&) {
        writer_.reset();
    }
    std::rethrow_exception(error);
}

// Durable now, and still under the lock, so that no other server's batch
// reaches the index before this one. Every batch, renames too: each one moves
// the board's change stamp. One the index does not take (it is down, behind
// or being rebuilt) is left to the keeper, which is woken: no rebuild here,
// where every server's writes would wait for it.
void PgBoardStore::publishBatch(const std::vector<BoardChange>& changes, std::int64_t before, std::int64_t version)
{
    bool published = false;
    try {
        published = ranks_->publish(changes, before, version);
    } catch (const StoreError&) {
    }
    if (!published) {
        missedPublish_ = true;
        checkSoon();
    }
}

BatchResult PgBoardStore::commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline)
{
    constexpr std::size_t kBeforeResult = 3, kFirstWrite = 4;
    Writer& w = writer();
    const int sent = sendBatch(w, batch, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    const std::vector<PgResult> results = readResults(w, sent);
    if (std::any_of(results.begin(), results.end(),
                    [](const PgResult& r) { return PQresultStatus(r.get()) == PGRES_FATAL_ERROR; }))
        failBatch(w, results);

    BatchResult out;
    out.writes.resize(batch.size());
    std::vector<BoardChange> changes;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const PgResult& r = results[kFirstWrite + i];
        BoardWriteResult& o = out.writes[i];
        switch (batch[i].kind) {
        case BoardWrite::Kind::Login:
            o.name = r.text(0, 0);
            break;
        case BoardWrite::Kind::Rename:
            o.name = batch[i].text;
            break;
        case BoardWrite::Kind::Submit:
            if (!r.isNull(0, 2)) {
                o.added = BoardKey{r.int64(0, 2), r.int64(0, 3)};
                if (!r.isNull(0, 0))
                    o.removed = BoardKey{r.int64(0, 0), r.int64(0, 1)};
                changes.push_back(BoardChange{o.removed, *o.added});
            }
            break;
        }
    }
    const std::int64_t before = results[kBeforeResult].int64(0, 0);
    out.version = results[kFirstWrite + batch.size()].int64(0, 0);
    publishBatch(changes, before, out.version);
    try {
        w.db.execPrepared("unlock", lockParams());
    } catch (const StoreError&) {
        writer_.reset(); // the lock went with the session
    }
    return out;
}

} // namespace velnor::server
