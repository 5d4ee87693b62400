#include "ScoreBoard.h"

#include "MemoryRankIndex.h"
#include "SharedBoard.h"
#include "SqliteBoardStore.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

namespace velnor::server {

namespace {

std::int32_t toRank(std::int64_t r)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(r, std::numeric_limits<std::int32_t>::max()));
}

Skor toSkor(const BoardRow& row, std::int64_t rank)
{
    // Scores come in as 32-bit values, so their negation fits back.
    return Skor{toRank(rank), static_cast<std::int32_t>(-row.key.negScore), row.name, row.country};
}

// A snapshot read between a COMMIT and the index's update sees a board the
// index does not show yet, and on a shared board another server's batch can
// land between the two reads; either way read again. Only an index that stays
// behind without moving (being rebuilt, or a publish that was lost) is given
// up on, after a bound: on a busy machine a single round trip can take longer
// than that, so a board that keeps moving is no reason to stop until the
// overall bound (a rank read's own timeout) or the attempts run out.
constexpr int kAroundAttempts = 1000;
constexpr auto kAroundBound = std::chrono::milliseconds(100);
constexpr auto kAroundOverall = std::chrono::milliseconds(1000);

// Up to `rows` rows of a neighbourhood whose key has `rank`: the player in
// the middle (7 ahead, 8 behind for 16 rows); near either end of the board,
// the window filled from the other side.
std::vector<Skor> placed(const BoardNeighbourhood& n, std::int64_t rank, int rows)
{
    std::vector<Skor> out;
    if (n.from.empty())
        return out;
    const int room = rows - 1;
    const int behindAvail = static_cast<int>(n.from.size()) - 1;
    const int aheadAvail = static_cast<int>(n.ahead.size());
    const int nAhead = std::min(aheadAvail, std::max(room / 2, room - behindAvail));
    const int nBehind = std::min(behindAvail, room - nAhead);
    out.reserve(static_cast<std::size_t>(nAhead + 1 + nBehind));
    for (int i = nAhead - 1; i >= 0; --i)
        out.push_back(toSkor(n.ahead[static_cast<std::size_t>(i)], rank - 1 - i));
    for (int i = 0; i <= nBehind; ++i)
        out.push_back(toSkor(n.from[static_cast<std::size_t>(i)], rank + i));
    out[static_cast<std::size_t>(nAhead)].sen = true;
    return out;
}

BoardStore& loaded(BoardStore& store, RankIndex& ranks)
{
    ranks.load(store);
    return store;
}

} // namespace

ScoreBoard::ScoreBoard(std::unique_ptr<BoardStore> store, std::unique_ptr<RankIndex> ranks, BatchWriter::Options writes)
    : store_(std::move(store)), ranks_(std::move(ranks)),
      reads_(store_->sharedWithOtherServers() ? std::make_unique<boost::asio::thread_pool>(kNetworkReadThreads) : nullptr),
      writer_(loaded(*store_, *ranks_), *ranks_, writes)
{
}

ScoreBoard::~ScoreBoard()
{
    // Their callbacks and tasks reach this board: the stamp reads answer what is under
    // way (and take no more), then the reads they and others handed on are finished.
    ranks_->stopAsync();
    if (reads_)
        reads_->join();
}

void ScoreBoard::readAsync(std::function<void()> task, const Defer& local)
{
    if (reads_)
        boost::asio::post(*reads_, std::move(task));
    else
        local(std::move(task));
}

std::vector<Skor> ScoreBoard::best(int limit)
{
    if (store_->sharedWithOtherServers())
        return sharedBest(limit, limit == kBoardRows ? ranks_->changeStamp() : std::nullopt);
    // Read before the rows: a COMMIT after this moves it, so rows read later
    // are never kept under an older generation than theirs.
    const std::uint64_t generation = writer_.generation();
    const bool cacheable = limit == kBoardRows;
    if (cacheable) {
        std::shared_lock lock(topMutex_);
        if (topGeneration_ == generation)
            return top_;
    }
    std::vector<Skor> rows;
    for (const BoardRow& r : store_->top(limit))
        rows.push_back(toSkor(r, static_cast<std::int64_t>(rows.size()) + 1));
    if (cacheable) {
        std::unique_lock lock(topMutex_);
        if (!topGeneration_ || *topGeneration_ < generation) {
            top_ = rows;
            topGeneration_ = generation;
        }
    }
    return rows;
}

// Another server's COMMIT does not move this one's writer generation, so a
// shared board keeps its first rows under the index's change stamp instead,
// read before the rows for the same reason.
void ScoreBoard::bestAsync(RowsDone done, const Defer& defer)
{
    if (!store_->sharedWithOtherServers()) {
        std::vector<Skor> rows;
        try {
            rows = best();
        } catch (...) {
            done({}, std::current_exception());
            return;
        }
        done(std::move(rows), nullptr);
        return;
    }
    ranks_->changeStampAsync([this, done = std::move(done), defer](std::optional<std::int64_t> stamp) mutable {
        if (auto rows = sharedTopAt(stamp)) {
            done(std::move(*rows), nullptr);
            return;
        }
        readAsync([this, done = std::move(done), stamp]() mutable {
            std::vector<Skor> rows;
            try {
                rows = sharedBest(kBoardRows, stamp);
            } catch (...) {
                done({}, std::current_exception());
                return;
            }
            done(std::move(rows), nullptr);
        }, defer);
    });
}

std::optional<std::vector<Skor>> ScoreBoard::sharedTopAt(std::optional<std::int64_t> stamp)
{
    if (!stamp)
        return std::nullopt;
    std::shared_lock lock(topMutex_);
    if (topStamp_ != stamp)
        return std::nullopt;
    return top_;
}

// stamp: read before the rows (none: nothing to keep them under).
std::vector<Skor> ScoreBoard::sharedBest(int limit, std::optional<std::int64_t> stamp)
{
    if (auto rows = sharedTopAt(stamp))
        return std::move(*rows);
    std::vector<Skor> rows;
    for (const BoardRow& r : store_->top(limit))
        rows.push_back(toSkor(r, static_cast<std::int64_t>(rows.size()) + 1));
    if (stamp) {
        std::unique_lock lock(topMutex_);
        top_ = rows;
        topStamp_ = stamp;
    }
    return rows;
}

std::vector<Skor> ScoreBoard::bestFor(std::string_view device, int limit)
{
    // The player's best first: a game of theirs committed in between can only
    // leave the row unmarked, never mark someone else's (keys are unique).
    const BoardNeighbourhood own = store_->around(device, 0, 1);
    std::vector<Skor> rows;
    for (const BoardRow& r : store_->top(limit)) {
        rows.push_back(toSkor(r, static_cast<std::int64_t>(rows.size()) + 1));
        rows.back().sen = own.key && r.key == *own.key;
    }
    return rows;
}

std::vector<Skor> ScoreBoard::around(std::string_view device, int rows)
{
    std::vector<Skor> out;
    if (rows <= 0)
        return out;
    const auto start = std::chrono::steady_clock::now();
    auto giveUp = start + kAroundBound;
    std::optional<std::int64_t> lastIndexVersion;
    for (int attempt = 0; attempt < kAroundAttempts; ++attempt) {
        // The window's rows; near either end of the board, read again wider
        // for the rows the other side lacks.
        const int room = rows - 1;
        const auto wantAhead = static_cast<std::size_t>(room / 2);
        const auto wantFrom = static_cast<std::size_t>(room) - wantAhead + 1;
        BoardNeighbourhood n = store_->around(device, static_cast<int>(wantAhead), static_cast<int>(wantFrom));
        if ((n.ahead.size() < wantAhead && n.from.size() == wantFrom) ||
            (n.from.size() < wantFrom && n.ahead.size() == wantAhead))
            n = store_->around(device, room, rows);
        if (!n.key || n.from.empty())
            return out;
        const RankIndex::Answer a = ranks_->rankOf(*n.key);
        if (a.version != n.version) {
            // Ahead of the snapshot, or moved since the last look: the index
            // follows the board.
            const auto now = std::chrono::steady_clock::now();
            if (a.version > n.version || a.version != lastIndexVersion)
                giveUp = now + kAroundBound;
            else if (now >= giveUp)
                break;
            if (now >= start + kAroundOverall)
                break;
            lastIndexVersion = a.version;
            std::this_thread::yield();
            continue;
        }
        if (!a.rank)
            throw std::logic_error("rank index is out of step with the board");
        return placed(n, *a.rank, rows);
    }
    throw StoreError(true, "the board kept changing under the read");
}

std::vector<Skor> ScoreBoard::rowsAfterGame(std::string_view device, int rows)
{
    try {
        return around(device, rows);
    } catch (const StoreError&) {
    }
    try {
        return bestFor(device, rows);
    } catch (const StoreError&) {
    }
    return {};
}

std::string ScoreBoard::unready()
{
    try {
        store_->top(1);
    } catch (const std::exception&) {
        return "database unavailable";
    }
    try {
        ranks_->rankOf(BoardKey{});
    } catch (const std::exception&) {
        return "rank index unavailable";
    }
    return {};
}

std::optional<std::string> ScoreBoard::knownLogin(std::string_view device, std::string_view country)
{
    auto p = store_->player(device);
    if (p && (country.empty() || p->country == country))
        return std::move(p->name);
    return std::nullopt;
}

void ScoreBoard::loginAsync(std::string device, std::string country, NameDone done)
{
    BoardWrite w{BoardWrite::Kind::Login, std::move(device), std::move(country)};
    writer_.enqueue(std::move(w), [done = std::move(done)](const BoardWriteResult* r, std::exception_ptr e) {
        done(r ? r->name : std::string(), e);
    });
}

void ScoreBoard::renameAsync(std::string device, std::string name, WriteDone done)
{
    BoardWrite w{BoardWrite::Kind::Rename, std::move(device), std::move(name)};
    writer_.enqueue(std::move(w), [done = std::move(done)](const BoardWriteResult*, std::exception_ptr e) { done(e); });
}

void ScoreBoard::submitAsync(std::string device, std::int32_t puan, std::int32_t sure, std::int32_t seviye,
                             RowsDone done, const Defer& defer)
{
    BoardWrite w{BoardWrite::Kind::Submit, device, {}, puan, sure, seviye, kBoardRows};
    writer_.enqueue(std::move(w), [this, device = std::move(device), done = std::move(done),
                                   defer](const BoardWriteResult* r, std::exception_ptr e) mutable {
        // On the writer thread, right after the batch's changes reached the
        // index: a rank read now is at the batch's version, the rows' own.
        std::optional<std::int64_t> rank;
        std::optional<BoardNeighbourhood> rows;
        if (r && r->around && !store_->sharedWithOtherServers()) {
            const BoardNeighbourhood& n = *r->around;
            if (!n.key) {
                rows = n;
            } else if (const RankIndex::Answer a = ranks_->rankOf(*n.key); a.rank && a.version == n.version) {
                rank = a.rank;
                rows = std::move(*r->around);
            }
        }
        // Off the writer's thread, and off the serving threads when the read
        // waits on the network.
        readAsync([this, device = std::move(device), done = std::move(done), e, rank, rows = std::move(rows)]() mutable {
            if (e) {
                done({}, e);
                return;
            }
            // Stored: a success from here on, whatever can be read.
            std::vector<Skor> answer;
            try {
                answer = rows ? (rank ? placed(*rows, *rank, kBoardRows) : std::vector<Skor>{})
                              : rowsAfterGame(device);
            } catch (...) {
                done({}, std::current_exception());
                return;
            }
            done(std::move(answer), nullptr);
        }, defer);
    });
}

std::string ScoreBoard::login(std::string_view device, std::string_view country)
{
    if (auto name = knownLogin(device, country))
        return *name;
    std::promise<std::string> p;
    loginAsync(std::string(device), std::string(country), [&p](std::string name, std::exception_ptr e) {
        if (e)
            p.set_exception(e);
        else
            p.set_value(std::move(name));
    });
    return p.get_future().get();
}

void ScoreBoard::rename(std::string_view device, std::string_view name)
{
    std::promise<void> p;
    renameAsync(std::string(device), std::string(name), [&p](std::exception_ptr e) {
        if (e)
            p.set_exception(e);
        else
            p.set_value();
    });
    p.get_future().get();
}

std::vector<Skor> ScoreBoard::submit(std::string_view device, std::int32_t puan, std::int32_t sure, std::int32_t seviye,
                                     int rows)
{
    std::promise<std::vector<Skor>> p;
    submitAsync(std::string(device), puan, sure, seviye, [&p](std::vector<Skor> answer, std::exception_ptr e) {
        if (e)
            p.set_exception(e);
        else
            p.set_value(std::move(answer));
    }, [](std::function<void()> task) { task(); });
    std::vector<Skor> answer = p.get_future().get();
    if (rows != kBoardRows)
        return rowsAfterGame(device, rows);
    return answer;
}

std::unique_ptr<ScoreBoard> openScoreBoard(const std::string& db, const BoardOptions& options)
{
    if (isPostgresUri(db))
        return openSharedBoard(db, options);
    SqliteBoardStore::Options o;
    if (options.checkpointPages > 0)
        o.checkpointPages = options.checkpointPages;
    if (options.resetPages > 0)
        o.resetPages = options.resetPages;
    return std::make_unique<ScoreBoard>(std::make_unique<SqliteBoardStore>(db, o), std::make_unique<MemoryRankIndex>(),
                                        options.writes);
}

} // namespace velnor::server
