#include "BoardQueries.h"
#include "MemoryRankIndex.h"
#include "ScoreBoard.h"
#include "SqliteBoardStore.h"
#include "SqliteConnection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using testsupport::TempDir;
using velnor::server::ScoreBoard;
using velnor::server::Skor;
using velnor::server::SqliteError;

namespace {

class ScoreBoardTest : public ::testing::Test {
protected:
    std::string dbPath() const { return dir / "scores.db"; }
    void reopen()
    {
        store.reset();
        store = velnor::server::openScoreBoard(dbPath());
    }

    std::int64_t countRows(const char* table) const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const std::string sql = std::string("SELECT count(*) FROM ") + table;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        std::int64_t n = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    TempDir dir;
    std::unique_ptr<ScoreBoard> store = velnor::server::openScoreBoard(dbPath());
};

std::vector<std::string> namesOf(const std::vector<Skor>& rows)
{
    std::vector<std::string> out;
    for (const Skor& s : rows)
        out.push_back(s.isim);
    return out;
}

TEST_F(ScoreBoardTest, LoginCreatesEachPlayerOnceWithADefaultName)
{
    EXPECT_EQ(store->login("device-a"), "Oyuncu1");
    EXPECT_EQ(store->login("device-b"), "Oyuncu2");
    EXPECT_EQ(store->login("device-a"), "Oyuncu1");
    EXPECT_EQ(countRows("players"), 2);
    EXPECT_TRUE(store->best().empty()) << "a login alone puts nobody on the board";
}

TEST_F(ScoreBoardTest, FirstScoreWithoutLoginCreatesThePlayer)
{
    const auto rows = store->submit("fresh", 10, 5, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Skor{1, 10, "Oyuncu1", "", true}));
    EXPECT_EQ(store->login("fresh"), "Oyuncu1");
}

TEST_F(ScoreBoardTest, EqualScoresRankByArrivalAndOnlyAStrictlyHigherScoreReplacesTheBest)
{
    store->rename("a", "A");
    store->rename("b", "B");
    store->rename("c", "C");
    store->submit("a", 100, 1, 1);
    store->submit("b", 100, 1, 1);
    store->submit("c", 200, 1, 1);
    EXPECT_EQ(namesOf(store->best()), (std::vector<std::string>{"C", "A", "B"}));

    // An equal score must not move a behind b, a lower one must not lower a.
    store->submit("a", 100, 2, 1);
    store->submit("a", 50, 1, 1);
    auto board = store->best();
    EXPECT_EQ(namesOf(board), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(board[1].puan, 100);

    // Strictly higher: b's new best takes its own, later sequence number.
    store->submit("b", 101, 1, 1);
    board = store->best();
    EXPECT_EQ(namesOf(board), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ((std::vector<std::int32_t>{board[0].sira, board[1].sira, board[2].sira}),
              (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(board[1].puan, 101);

    EXPECT_EQ(countRows("submissions"), 6) << "every game is kept, best or not";
    EXPECT_EQ(countRows("best"), 3);
}

// A game sent again (its answer was lost, or said it failed) is the player's last game with
// the same score, time and level, within the window: recorded once, answered as the first.
TEST_F(ScoreBoardTest, AGameSentAgainIsRecordedOnce)
{
    const auto first = store->submit("a", 100, 60, 3);
    EXPECT_EQ(store->submit("a", 100, 60, 3), first);
    EXPECT_EQ(countRows("submissions"), 1);

    struct Case {
        const char* what;
        std::int32_t puan, sure, seviye;
    };
    const Case counted[] = {{"another score", 101, 60, 3}, {"another time", 101, 61, 3}, {"another level", 101, 61, 4}};
    std::int64_t expected = 1;
    for (const Case& c : counted) {
        SCOPED_TRACE(c.what);
        store->submit("a", c.puan, c.sure, c.seviye);
        EXPECT_EQ(countRows("submissions"), ++expected);
    }
    // Only the last game counts: the first one again, after others, is a new game.
    store->submit("a", 100, 60, 3);
    EXPECT_EQ(countRows("submissions"), ++expected);
    // Another player's same game is theirs.
    store->submit("b", 100, 60, 3);
    EXPECT_EQ(countRows("submissions"), ++expected);

    // Past the window, the same game is a new one.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        const std::string sql = "UPDATE submissions SET received = received - " +
                                std::to_string(velnor::server::board_sql::kRetryWindowSeconds + 1);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    store->submit("b", 100, 60, 3);
    EXPECT_EQ(countRows("submissions"), ++expected);
}

TEST_F(ScoreBoardTest, ExtremeScoresKeepTheirValueAndOrder)
{
    store->submit("low", std::numeric_limits<std::int32_t>::min(), 0, 0);
    store->submit("high", std::numeric_limits<std::int32_t>::max(), 0, 0);
    store->submit("zero", 0, 0, 0);
    const auto board = store->best();
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].puan, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(board[1].puan, 0);
    EXPECT_EQ(board[2].puan, std::numeric_limits<std::int32_t>::min());
}

TEST_F(ScoreBoardTest, RenameUpdatesTheBoardAndCreatesUnknownPlayers)
{
    store->submit("p", 5, 1, 1);
    store->rename("p", "Şule");
    store->rename("newcomer", "Ömer");
    EXPECT_EQ(store->best()[0].isim, "Şule");
    EXPECT_EQ(store->login("newcomer"), "Ömer");
    EXPECT_EQ(store->login("p"), "Şule");
}

TEST_F(ScoreBoardTest, EverythingSurvivesReopening)
{
    store->submit("a", 7, 1, 1);
    store->submit("b", 9, 1, 1);
    const auto before = store->best();
    reopen();
    EXPECT_EQ(store->best(), before);
    EXPECT_EQ(store->login("c"), "Oyuncu3") << "numbering continues after a restart";
}

TEST_F(ScoreBoardTest, AroundAPlayerWithoutScoreIsEmpty)
{
    store->submit("a", 7, 1, 1);
    store->login("b");
    EXPECT_TRUE(store->around("b").empty());
    EXPECT_TRUE(store->around("nobody").empty());
}

// Every statement must reach its rows through an index: a full scan costs
// tens of milliseconds per request at a million players, and no functional
// test notices. The only index walk allowed is the LIMITed one down best_board.
TEST_F(ScoreBoardTest, NoStatementScansATable)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* sql : velnor::server::board_sql::kPerRequest) {
        SCOPED_TRACE(sql);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            // A one-row derived table (the next player id) may be scanned.
            // sqlite_sequence holds one row per AUTOINCREMENT table.
            const bool allowed = detail == "SCAN CONSTANT ROW" || detail.rfind("SCAN (subquery-", 0) == 0 ||
                                 detail == "SCAN sqlite_sequence" ||
                                 (sql == velnor::server::board_sql::kTop &&
                                  detail == "SCAN b USING COVERING INDEX best_board");
            EXPECT_TRUE(detail.rfind("SCAN", 0) != 0 || allowed) << detail;
            EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// The start-up load must be one walk of the board index: a sort of 10^6 rows
// would multiply the start-up time.
TEST_F(ScoreBoardTest, StartUpReadsTheBoardIndexInOrder)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + velnor::server::board_sql::kBoardKeys).c_str(),
                                 -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(plan, (std::vector<std::string>{"SCAN best USING COVERING INDEX best_board"}));
}

// A board of 40 players whose scores tie in pairs, submitted in a shuffled
// order; the expected board is sorted here from what was submitted.
class BoardWindowTest : public ScoreBoardTest {
protected:
    struct Entry {
        std::string device;
        std::int32_t score;
        int arrival;
        std::string name;
    };

    void build(int players)
    {
        std::vector<int> order(static_cast<std::size_t>(players));
        for (int i = 0; i < players; ++i)
            order[static_cast<std::size_t>(i)] = i;
        // Players are created in device order but submit in shuffled order, so
        // that arrival order and player numbering disagree.
        for (int i = 0; i < players; ++i)
            store->login("dev-" + std::to_string(i));
        std::mt19937 rng(20240611);
        std::shuffle(order.begin(), order.end(), rng);
        int arrival = 0;
        for (int i : order) {
            Entry e{"dev-" + std::to_string(i), static_cast<std::int32_t>(10 * (i / 2)), arrival++, {}};
            store->submit(e.device, e.score, 60, 3);
            model.push_back(e);
        }
        for (Entry& e : model)
            e.name = store->login(e.device);
        std::sort(model.begin(), model.end(), [](const Entry& a, const Entry& b) {
            return a.score != b.score ? a.score > b.score : a.arrival < b.arrival;
        });
    }

    // Rows must be consecutive ranks first..last and match the expected board,
    // the row at `ownRank` (0: none) marked as the player's own.
    void expectWindow(const std::vector<Skor>& rows, int first, int last, int ownRank = 0)
    {
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(last - first + 1));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int rank = first + static_cast<int>(i);
            const Entry& e = model[static_cast<std::size_t>(rank - 1)];
            EXPECT_EQ(rows[i], (Skor{rank, e.score, e.name, "", rank == ownRank})) << "row " << i;
        }
    }

    std::vector<Entry> model;
};

TEST_F(BoardWindowTest, RowsAroundThePlayerCarryTheirRealRanks)
{
    build(40);
    struct Case {
        int playerRank, first, last;
    };
    // 16 rows: 7 ahead and 8 behind when there is room, else filled from the other side.
    const Case cases[] = {{1, 1, 16},   {2, 1, 16},   {8, 1, 16},   {9, 2, 17},   {20, 13, 28},
                          {32, 25, 40}, {33, 25, 40}, {39, 25, 40}, {40, 25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE("player at rank " + std::to_string(c.playerRank));
        const auto rows = store->around(model[static_cast<std::size_t>(c.playerRank - 1)].device);
        expectWindow(rows, c.first, c.last, c.playerRank);
    }
}

TEST_F(BoardWindowTest, ANewScoreAnswersWithTheBoardAfterIt)
{
    build(40);
    // The player at rank 35 improves to a tie with rank 19's score: arriving
    // later, it goes behind everyone already on that score.
    const Entry mover = model[34];
    const std::int32_t score = model[18].score;
    const auto rows = store->submit(mover.device, score, 1, 1);

    model.erase(model.begin() + 34);
    auto it = std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.score < score; });
    const int newRank = static_cast<int>(it - model.begin()) + 1;
    model.insert(it, Entry{mover.device, score, 1000, mover.name});
    ASSERT_EQ(newRank, 21);
    expectWindow(rows, newRank - 7, newRank + 8, newRank);
    expectWindow(store->best(), 1, 16);
}

// The rows a batch reads for its games' answers are those of the board the
// whole batch leaves, not of the moment each game was written: a later game of
// the same batch that moves into an earlier one's window shows in its rows.
TEST_F(BoardWindowTest, GamesCommittedTogetherReadTheBoardTheBatchLeaves)
{
    using velnor::server::BoardWrite;
    build(40);
    const auto game = [](const std::string& device, std::int32_t score, int rows) {
        return BoardWrite{BoardWrite::Kind::Submit, device, {}, score, 7, 2, rows};
    };
    const Entry stays = model[9];  // a lower score: its best and place stay
    const Entry mover = model[29]; // jumps into the rows around `stays`
    const std::vector<BoardWrite> batch = {
        game(stays.device, 0, 16),
        game(mover.device, model[5].score + 5, 16),
        game("newcomer", model[20].score, 16),
        game(mover.device, model[5].score + 5, 16), // sent again in the same batch
        game("quiet", 3, 0),                        // asks for no rows
        BoardWrite{BoardWrite::Kind::Login, "login-only", {}},
        game("top", model[0].score + 100, 16),  // nobody ahead: the rows behind fill the window
        game("bottom", -5, 16),                 // nobody behind: the rows ahead fill it
    };
    velnor::server::BoardStore& board = store->store();
    const auto result = board.commit(batch, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    ASSERT_EQ(result.writes.size(), batch.size());
    const auto keysOf = [](const std::vector<velnor::server::BoardRow>& rows) {
        std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> out;
        for (const auto& r : rows)
            out.emplace_back(r.key.negScore, r.key.seq, r.name);
        return out;
    };
    for (std::size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i));
        const auto& got = result.writes[i].around;
        if (batch[i].rowsAround == 0) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        // Every row on either side, read after the commit: the batch's rows are
        // the nearest of them, as many as the window of 16 needs.
        velnor::server::BoardNeighbourhood after = board.around(batch[i].device, 15, 16);
        ASSERT_TRUE(after.key.has_value());
        EXPECT_EQ(got->key, after.key);
        EXPECT_EQ(got->version, result.version);
        EXPECT_EQ(after.version, result.version);
        ASSERT_EQ(got->ahead.size() + got->from.size(), 16u) << "the board holds more than 16";
        ASSERT_LE(got->ahead.size(), after.ahead.size());
        ASSERT_LE(got->from.size(), after.from.size());
        after.ahead.resize(got->ahead.size());
        after.from.resize(got->from.size());
        EXPECT_EQ(keysOf(got->ahead), keysOf(after.ahead));
        EXPECT_EQ(keysOf(got->from), keysOf(after.from));
        if (batch[i].device == "top") {
            EXPECT_EQ(got->from.size(), 16u);
        }
        if (batch[i].device == "bottom") {
            EXPECT_EQ(got->ahead.size(), 15u);
        }
    }
    const auto& aroundStays = result.writes[0].around->ahead;
    EXPECT_TRUE(std::any_of(aroundStays.begin(), aroundStays.end(),
                            [&](const velnor::server::BoardRow& r) { return r.name == mover.name; }))
        << "the later game of the batch moved ahead of this player";
}

// Games answered from one batch carry the ranks of the board that batch left,
// each as a read of its own after it would show them.
TEST_F(BoardWindowTest, GamesOfOneBatchAnswerWithTheBoardAfterIt)
{
    build(40);
    constexpr int kGames = 12;
    velnor::server::BoardOptions options;
    options.writes.maxBatch = kGames; // the batch closes when the last game is queued
    options.writes.window = std::chrono::seconds(30);
    store.reset();
    store = velnor::server::openScoreBoard(dbPath(), options);
    const auto before = store->batchesCommitted();
    std::vector<std::vector<Skor>> answers(kGames);
    std::vector<std::string> devices;
    std::vector<std::thread> threads;
    for (int i = 0; i < kGames; ++i) {
        // Every third player improves a lot, the others a little or not at all;
        // two are new, at the top and the bottom of the board.
        const std::string device = i == 0 ? "new-top" : i == 1 ? "new-bottom" : model[static_cast<std::size_t>(3 * i)].device;
        const std::int32_t score = i == 0 ? 100000 : i == 1 ? -1 : (i % 3 == 0 ? 180 : 10 * i);
        devices.push_back(device);
        threads.emplace_back([&, i, device, score] { answers[static_cast<std::size_t>(i)] = store->submit(device, score, 9, 9); });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_EQ(store->batchesCommitted() - before, 1);
    for (int i = 0; i < kGames; ++i) {
        SCOPED_TRACE(devices[static_cast<std::size_t>(i)]);
        EXPECT_EQ(answers[static_cast<std::size_t>(i)], store->around(devices[static_cast<std::size_t>(i)]));
        EXPECT_EQ(answers[static_cast<std::size_t>(i)].size(), 16u);
    }
}

TEST_F(BoardWindowTest, SmallBoardsAreShownWhole)
{
    build(5);
    for (int rank = 1; rank <= 5; ++rank)
        expectWindow(store->around(model[static_cast<std::size_t>(rank - 1)].device), 1, 5, rank);
    expectWindow(store->best(), 1, 5);
}

TEST_F(BoardWindowTest, BestScoresAreTheTopSixteen)
{
    build(20);
    expectWindow(store->best(), 1, 16);
    expectWindow(store->best(3), 1, 3);
}

// Ranks come from the store's in-memory cache; the database's own count is
// the reference they must equal.
class BoardRankTest : public ScoreBoardTest {
protected:
    void addPlayers(const std::string& prefix, int n)
    {
        for (int i = 0; i < n; ++i) {
            const std::string device = prefix + std::to_string(i);
            names[device] = store->login(device);
            devices.push_back(device);
        }
    }

    // Every player on the board, with 1 + the rows ahead counted in SQL.
    std::map<std::string, std::int64_t> sqlRanks() const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* keys = nullptr;
        sqlite3_stmt* count = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT p.device, b.neg_score, b.seq FROM best b JOIN players p ON p.id = b.player",
                                     -1, &keys, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_prepare_v2(db, velnor::server::board_sql::kCountAhead, -1, &count, nullptr), SQLITE_OK);
        std::map<std::string, std::int64_t> ranks;
        while (sqlite3_step(keys) == SQLITE_ROW) {
            sqlite3_bind_int64(count, 1, sqlite3_column_int64(keys, 1));
            sqlite3_bind_int64(count, 2, sqlite3_column_int64(keys, 2));
            EXPECT_EQ(sqlite3_step(count), SQLITE_ROW);
            ranks[reinterpret_cast<const char*>(sqlite3_column_text(keys, 0))] = 1 + sqlite3_column_int64(count, 0);
            sqlite3_reset(count);
        }
        sqlite3_finalize(count);
        sqlite3_finalize(keys);
        sqlite3_close(db);
        return ranks;
    }

    // The rank on the player's own row of an answer; 0 if the row is missing.
    std::int64_t ownRank(const std::string& device, const std::vector<Skor>& rows) const
    {
        for (const Skor& s : rows)
            if (s.isim == names.at(device))
                return s.sira;
        return 0;
    }

    // Every player on the board, with the rank the store answers.
    std::map<std::string, std::int64_t> storeRanks()
    {
        std::map<std::string, std::int64_t> ranks;
        for (const std::string& d : devices) {
            const auto rows = store->around(d);
            if (!rows.empty())
                ranks[d] = ownRank(d, rows);
        }
        return ranks;
    }

    void execSide(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    std::vector<std::string> devices;
    std::map<std::string, std::string> names; // unique default names find a player's own row
};

TEST_F(BoardRankTest, CachedRanksEqualTheCountThroughRandomGamesTiesAndRestarts)
{
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    addPlayers("p", 30);
    std::map<std::string, std::int32_t> best; // what each player's best should be
    std::mt19937 rng(20240611);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step % 100 == 99) {
            const auto before = storeRanks();
            reopen();
            ASSERT_EQ(storeRanks(), before) << "the cache rebuilt at start-up differs";
        }
        const std::string& d = devices[rng() % devices.size()];
        const bool known = best.count(d) > 0;
        std::int32_t score = static_cast<std::int32_t>(rng() % 12) * 10; // few scores: many ties
        switch (rng() % 10) {
        case 0:
            if (known)
                score = best[d]; // equal: not better, keeps its earlier place
            break;
        case 1:
            if (known)
                score = best[d] == kMin ? kMin : best[d] - 1;
            break;
        case 2:
            score = rng() % 2 ? kMax : kMin;
            break;
        default:
            break;
        }
        const bool better = !known || score > best[d];
        const auto before = storeRanks();

        const auto rows = store->submit(d, score, 60, 3);
        const auto sql = sqlRanks();
        ASSERT_EQ(ownRank(d, rows), sql.at(d)) << "the answer's own row";
        const auto after = storeRanks();
        ASSERT_EQ(after, sql);
        if (better)
            best[d] = score;
        else
            ASSERT_EQ(after, before) << "a game that is not better moved the board";
    }
    // Unique 1..N.
    std::set<std::int64_t> ranks;
    for (const auto& [d, r] : sqlRanks())
        ranks.insert(r);
    EXPECT_EQ(ranks.size(), best.size());
    EXPECT_EQ(*ranks.begin(), 1);
    EXPECT_EQ(*ranks.rbegin(), static_cast<std::int64_t>(best.size()));
}

TEST_F(BoardRankTest, AGameWhoseCommitFailsNeverReachesTheRanks)
{
    addPlayers("q", 3);
    store->submit("q0", 300, 1, 1);
    store->submit("q1", 200, 1, 1);
    store->submit("q2", 100, 1, 1);
    // A best of 666 leaves a deferred foreign-key fault: the statements succeed
    // and only COMMIT fails, the last moment at which a cache could go wrong.
    execSide(R"sql(
        CREATE TABLE trap(player INTEGER REFERENCES players(id) DEFERRABLE INITIALLY DEFERRED);
        CREATE TRIGGER trap_new AFTER INSERT ON best WHEN NEW.neg_score = -666
            BEGIN INSERT INTO trap VALUES(-1); END;
        CREATE TRIGGER trap_better AFTER UPDATE ON best WHEN NEW.neg_score = -666
            BEGIN INSERT INTO trap VALUES(-1); END;
    )sql");
    const auto board = store->best();
    const auto ranks = storeRanks();

    EXPECT_THROW(store->submit("newcomer", 666, 1, 1), SqliteError) << "first game of a new player";
    EXPECT_THROW(store->submit("q2", 666, 1, 1), SqliteError) << "a better game of a player on the board";
    EXPECT_EQ(store->best(), board);
    EXPECT_EQ(countRows("submissions"), 3);
    EXPECT_TRUE(store->around("newcomer").empty());
    EXPECT_EQ(storeRanks(), ranks);
    EXPECT_EQ(storeRanks(), sqlRanks());

    // The writer goes on, and so does the cache.
    EXPECT_EQ(ownRank("q2", store->submit("q2", 250, 1, 1)), 2);
    EXPECT_EQ(storeRanks(), sqlRanks());
}

// Writes that arrive together share one transaction, and one the database
// refuses (here at COMMIT) fails alone.
TEST_F(BoardRankTest, WritesArrivingTogetherAreCommittedInOneBatchAndABadOneFailsAlone)
{
    velnor::server::BoardOptions options;
    options.writes.window = std::chrono::milliseconds(200); // wide, so that a loaded machine still batches
    addPlayers("g", 40);
    store.reset();
    store = velnor::server::openScoreBoard(dbPath(), options);
    execSide(R"sql(
        CREATE TABLE trap(player INTEGER REFERENCES players(id) DEFERRABLE INITIALLY DEFERRED);
        CREATE TRIGGER trap_new AFTER INSERT ON best WHEN NEW.neg_score = -666
            BEGIN INSERT INTO trap VALUES(-1); END;
    )sql");
    const auto before = store->batchesCommitted();
    std::latch start(static_cast<std::ptrdiff_t>(devices.size()));
    std::vector<int> failed(devices.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                store->submit(devices[i], i == 7 ? 666 : static_cast<std::int32_t>(i), 1, 1);
            } catch (const SqliteError&) {
                failed[i] = 1;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(store->batchesCommitted() - before, 4) << "40 writes at once";
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(failed[i], i == 7 ? 1 : 0) << devices[i];
    EXPECT_EQ(countRows("submissions"), 39);
    EXPECT_EQ(storeRanks(), sqlRanks());
}

// Games and reads from several threads (run under ThreadSanitizer too). On a
// board of 24, most answers reach the top, where a rank taken from a cache that
// is ahead of or behind the rows read shows as a first row not ranked 1.
TEST_F(BoardRankTest, ConcurrentGamesAndReadsKeepRanksInStep)
{
    addPlayers("c", 24);
    const auto check = [this](const std::string& d, const std::vector<Skor>& rows) {
        ASSERT_FALSE(rows.empty());
        std::size_t own = rows.size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].isim == names.at(d))
                own = i;
            if (i > 0) {
                ASSERT_EQ(rows[i].sira, rows[i - 1].sira + 1);
                ASSERT_LE(rows[i].puan, rows[i - 1].puan);
            }
        }
        ASSERT_LT(own, rows.size()) << "own row missing";
        if (own < 7) {
            ASSERT_EQ(rows.front().sira, 1) << "fewer than 7 ahead, so the window starts at the top";
        }
    };
    for (const std::string& d : devices)
        store->submit(d, 0, 1, 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &check] {
            std::mt19937 rng(static_cast<unsigned>(100 + t));
            for (int i = 0; i < 60; ++i) {
                const std::string& d = devices[rng() % devices.size()];
                if (t == 3) {
                    check(d, store->around(d));
                    const auto top = store->best();
                    for (std::size_t k = 0; k < top.size(); ++k)
                        ASSERT_EQ(top[k].sira, static_cast<std::int32_t>(k + 1));
                } else {
                    check(d, store->submit(d, static_cast<std::int32_t>(rng() % 400), 1, 1));
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(storeRanks(), sqlRanks());
}

} // namespace

namespace {

// The index as another server's batches leave it, seen from this one: each rank read takes
// `delay` (a busy machine), and the first reads find the index at the board's version plus an
// offset (ahead: a batch landed between the two reads; behind: its publish is still to come).
// Past the listed offsets it answers at `stuck` (0: in step).
class SkewedRankIndex : public velnor::server::RankIndex {
public:
    SkewedRankIndex(std::vector<std::int64_t> offsets, std::int64_t stuck, std::chrono::milliseconds delay)
        : offsets_(std::move(offsets)), stuck_(stuck), delay_(delay)
    {
    }
    void load(velnor::server::BoardStore& store) override { inner_.load(store); }
    void apply(const std::vector<velnor::server::BoardChange>& changes, std::int64_t version) override
    {
        inner_.apply(changes, version);
    }
    Answer rankOf(const velnor::server::BoardKey& key) const override
    {
        std::this_thread::sleep_for(delay_);
        Answer a = inner_.rankOf(key);
        a.version += reads_ < offsets_.size() ? offsets_[reads_] : stuck_;
        ++reads_;
        return a;
    }

private:
    velnor::server::MemoryRankIndex inner_;
    std::vector<std::int64_t> offsets_;
    std::int64_t stuck_;
    std::chrono::milliseconds delay_;
    mutable std::size_t reads_ = 0;
};

} // namespace

// After a game: the rows around the player whenever the index can be read in step with the
// board, however long each read takes; the first rows only for an index that stays behind.
TEST(ScoreBoardAfterGame, AnIndexOutOfStepForAMomentStillGivesThePlayersRows)
{
    TempDir dir;
    {
        ScoreBoard setup(std::make_unique<velnor::server::SqliteBoardStore>(dir / "scores.db"),
                         std::make_unique<velnor::server::MemoryRankIndex>());
        for (int i = 0; i < 19; ++i)
            setup.submit("p" + std::to_string(i), 100 + i, 1, 1);
        setup.submit("last", 5, 1, 1); // rank 20, below the first rows
    }
    struct Case {
        const char* what;
        std::vector<std::int64_t> offsets;
        std::int64_t stuck;
        bool around;
    };
    const Case cases[] = {
        {"ahead while the board moves", {1, 1, 1}, 0, true},
        {"behind, catching up", {-3, -2, -1}, 0, true},
        {"behind and not moving", {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Longer than half the bound on an index that does not move.
        ScoreBoard board(std::make_unique<velnor::server::SqliteBoardStore>(dir / "scores.db"),
                         std::make_unique<SkewedRankIndex>(c.offsets, c.stuck, std::chrono::milliseconds(60)));
        const std::string lastName = board.login("last");
        const std::vector<Skor> rows = board.rowsAfterGame("last");
        ASSERT_EQ(rows.size(), 16u);
        if (c.around) {
            EXPECT_EQ(rows.front().sira, 5);
            EXPECT_EQ(rows.back(), (Skor{20, 5, lastName, "", true}));
        } else {
            EXPECT_EQ(rows.front().sira, 1);
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Skor& s) { return s.sen; }), 0);
        }
    }
}
