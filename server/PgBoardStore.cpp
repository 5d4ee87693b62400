#include "PgBoardStore.h"

#include "PgConnection.h"
#include "PgQueries.h"

#include <algorithm>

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
    c.prepare("bound", "SELECT set_config('statement_timeout', $1::text, false)");
    c.execPrepared("bound", p);
    c.prepare("player", kPlayerName);
    c.prepare("top", kTop);
    c.prepare("around", kAround);
    c.prepare("version", kBoardVersion);
}

std::int64_t lockKey()
{
    return kWriteLock;
}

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
        setup.execConstant(kSubmitFunction);
    } else if (const PgResult old = setup.execConstant(kHasSchema); old.rows() == 1 && old.int64(0, 0) == 1) {
        setup.execConstant(kUpgradeFrom1);
        setup.execConstant(kSubmitFunction);
    }
    const PgResult meta = setup.execConstant(kHasSchema);
    if (meta.rows() != 1 || meta.int64(0, 0) != kSchemaVersion)
        throw PgError(false, "", "the database holds a board of another schema version");
    board_ = meta.text(0, 1);
    setup.execConstant("COMMIT");

    ranks_->bind(board_);
    {
        Writer& w = writer();
        w.db.execPrepared("lock", key);
        try {
            syncRanks();
        } catch (...) {
            writer_.reset(); // the lock goes with the session
            throw;
        }
        w.db.execPrepared("unlock", key);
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

void PgBoardStore::syncRanks()
{
    Lease r(*this);
    const std::int64_t version = r->execPrepared("version", PgParams()).int64(0, 0);
    const bool missed = missedPublish_.exchange(false);
    try {
        if (missed || !ranks_->atVersion(version)) {
            ranks_->rebuild(*this);
            ++rebuilds_;
        }
    } catch (...) {
        if (missed)
            missedPublish_ = true;
        throw;
    }
}

void PgBoardStore::keep()
{
    std::unique_ptr<PgConnection> conn;
    std::unique_lock lock(keeperMutex_);
    while (!keeperWake_.wait_for(lock, options_.keeperPeriod, [this] { return stopping_; })) {
        lock.unlock();
        try {
            if (!conn || conn->broken()) {
                conn = std::make_unique<PgConnection>(conninfo_);
                PQsetNoticeProcessor(conn->handle(), ignoreNotice, nullptr);
                conn->prepare("trylock", kTryLock);
                conn->prepare("unlock", kUnlock);
            }
            PgParams key;
            key.number(lockKey());
            // Writes under way publish (and repair) themselves; check only between them.
            if (conn->execPrepared("trylock", key).text(0, 0) == "t") {
                try {
                    syncRanks();
                } catch (const StoreError&) {
                }
                conn->execPrepared("unlock", key);
            }
        } catch (const StoreError&) {
            conn.reset(); // tried again next period
        }
        lock.lock();
    }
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

BatchResult PgBoardStore::commit(std::span<const BoardWrite> batch, std::chrono::steady_clock::time_point deadline)
{
    Writer* w = &writer();
    PGconn* conn = w->db.handle();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const std::string ms = std::to_string(std::max<std::int64_t>(left.count(), 1));
    const std::string prefix(kDefaultNamePrefix);

    // Everything in one pipeline: one round trip for the whole batch.
    if (PQenterPipelineMode(conn) != 1)
        w->db.fail(nullptr, "cannot start a pipeline");
    int sent = 0;
    bool sendOk = true;
    const auto send = [&](const char* name, const PgParams& p) {
        sendOk = sendOk && PQsendQueryPrepared(conn, name, p.size(), p.values(), p.lengths(), p.formats(), 0) == 1;
        ++sent;
    };
    const auto sendPlain = [&](const char* sql) {
        sendOk = sendOk && PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        ++sent;
    };
    PgParams bounds;
    bounds.text(ms).text(ms);
    send("bounds", bounds); // 0
    PgParams key;
    key.number(lockKey());
    send("lock", key); // 1
    sendPlain("BEGIN"); // 2
    send("version", PgParams()); // 3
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
    sendOk = sendOk && PQpipelineSync(conn) == 1;

    std::vector<PgResult> results;
    results.reserve(static_cast<std::size_t>(sent));
    bool lost = !sendOk;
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
        // Whether COMMIT went through is unknown: the request is not
        // acknowledged, and the index is checked by the keeper.
        const std::string why = PQerrorMessage(conn);
        writer_.reset();
        throw PgError(true, "", "database connection lost during a batch: " + why);
    }

    const auto failed = std::find_if(results.begin(), results.end(), [](const PgResult& r) {
        return PQresultStatus(r.get()) == PGRES_FATAL_ERROR;
    });
    const bool locked = PgConnection::ok(results[1].get());
    if (failed != results.end()) {
        std::exception_ptr error;
        try {
            w->db.fail(failed->get(), failed == results.begin() + 1 ? "waiting for the board's write lock" : "batch");
        } catch (const PgError&) {
            error = std::current_exception();
        }
        // Nothing of the batch was committed; let go of what it held.
        try {
            PgResult(PQexec(conn, "ROLLBACK"));
            if (locked)
                w->db.execPrepared("unlock", key);
        } catch (const StoreError&) {
            writer_.reset();
        }
        std::rethrow_exception(error);
    }

    BatchResult out;
    out.writes.resize(batch.size());
    std::vector<BoardChange> changes;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const PgResult& r = results[4 + i];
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
    const std::int64_t before = results[3].int64(0, 0);
    out.version = results[4 + batch.size()].int64(0, 0);

    // Durable now. Still under the lock, so that no other server's batch
    // reaches the index before this one. Every batch, renames too: each one
    // moves the board's change stamp.
    try {
        if (!ranks_->publish(changes, before, out.version)) {
            ranks_->rebuild(*this);
            ++rebuilds_;
        }
    } catch (const StoreError&) {
        // The index is down or behind: rank answers are refused until the
        // keeper finds it back and rebuilds it, which also moves the stamp
        // past this batch (a rename alone leaves the version as it was).
        missedPublish_ = true;
    }
    try {
        w->db.execPrepared("unlock", key);
    } catch (const StoreError&) {
        writer_.reset(); // the lock went with the session
    }
    return out;
}

} // namespace velnor::server
