/*
 * Runs a ScoreStore on an SQLite file in a temporary directory and checks its logins, submissions,
 * renames and the rank windows it returns. Most checks go through the store's own answers, while
 * row counts and query plans are read over a second, read-only connection to the same file. The
 * window tests fill the store and a sorted model of the expected board together, then compare the
 * two rank by rank, so the model has to be built before it is indexed.
 */
#include "BoardQueries.h"
#include "ScoreStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using velnor::server::ScoreStore;
using velnor::server::Skor;

namespace {

class ScoreStoreTest : public ::testing::Test {
protected:
    std::string dbPath() const { return dir.file("scores.db"); }
    void reopen()
    {
        // The old store goes first: make_unique alone would open the file a second time while the
        // first store still held it.
        store.reset();
        store = std::make_unique<ScoreStore>(dbPath());
    }

    // A connection of its own sees only what the store has committed. The table name is pasted in
    // because SQL cannot bind a name as a parameter.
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

    // Declared before store, because members are built in order and destroyed in reverse: the path
    // is there when the store opens, and the store is gone before the directory object is.
    TempDir dir;
    std::unique_ptr<ScoreStore> store = std::make_unique<ScoreStore>(dbPath());
};

std::vector<std::string> namesOf(const std::vector<Skor>& rows)
{
    std::vector<std::string> out;
    for (const Skor& s : rows)
        out.push_back(s.isim);
    return out;
}

TEST_F(ScoreStoreTest, LoginCreatesEachPlayerOnceWithADefaultName)
{
    EXPECT_EQ(store->login("device-a"), "Oyuncu1");
    EXPECT_EQ(store->login("device-b"), "Oyuncu2");
    EXPECT_EQ(store->login("device-a"), "Oyuncu1");
    EXPECT_EQ(countRows("players"), 2);
    EXPECT_TRUE(store->best().empty()) << "a login alone puts nobody on the board";
}

TEST_F(ScoreStoreTest, FirstScoreWithoutLoginCreatesThePlayer)
{
    const auto rows = store->submit("fresh", 10, 5, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Skor{1, 10, "Oyuncu1", ""}));
    EXPECT_EQ(store->login("fresh"), "Oyuncu1");
}

TEST_F(ScoreStoreTest, EqualScoresRankByArrivalAndOnlyAStrictlyHigherScoreReplacesTheBest)
{
    store->rename("a", "A");
    store->rename("b", "B");
    store->rename("c", "C");
    store->submit("a", 100, 1, 1);
    store->submit("b", 100, 1, 1);
    store->submit("c", 200, 1, 1);
    EXPECT_EQ(namesOf(store->best()), (std::vector<std::string>{"C", "A", "B"}));

    // An equal score must not move a behind b, a lower one must not lower a.
    store->submit("a", 100, 1, 1);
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

    // Three first scores, two more from a and one from b make six games, while best holds one row
    // for each player.
    EXPECT_EQ(countRows("submissions"), 6) << "every game is kept, best or not";
    EXPECT_EQ(countRows("best"), 3);
}

TEST_F(ScoreStoreTest, ExtremeScoresKeepTheirValueAndOrder)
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

TEST_F(ScoreStoreTest, RenameUpdatesTheBoardAndCreatesUnknownPlayers)
{
    store->submit("p", 5, 1, 1);
    store->rename("p", "Şule");
    store->rename("newcomer", "Ömer");
    EXPECT_EQ(store->best()[0].isim, "Şule");
    EXPECT_EQ(store->login("newcomer"), "Ömer");
    EXPECT_EQ(store->login("p"), "Şule");
}

TEST_F(ScoreStoreTest, EverythingSurvivesReopening)
{
    store->submit("a", 7, 1, 1);
    store->submit("b", 9, 1, 1);
    const auto before = store->best();
    reopen();
    EXPECT_EQ(store->best(), before);
    EXPECT_EQ(store->login("c"), "Oyuncu3") << "numbering continues after a restart";
}

TEST_F(ScoreStoreTest, AroundAPlayerWithoutScoreIsEmpty)
{
    // With a on the board, an empty answer for b comes from b having no score, not from an empty
    // table.
    store->submit("a", 7, 1, 1);
    store->login("b");
    EXPECT_TRUE(store->around("b").empty());
    EXPECT_TRUE(store->around("nobody").empty());
}

// Every statement must reach its rows through an index: a full scan costs
// tens of milliseconds per request at a million players, and no functional
// test notices. The only index walk allowed is the LIMITed one down best_board.
TEST_F(ScoreStoreTest, NoStatementScansATable)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* sql : velnor::server::board_sql::kPerRequest) {
        SCOPED_TRACE(sql);
        sqlite3_stmt* st = nullptr;
        // EXPLAIN QUERY PLAN reports the plan without running the statement, so writes can be
        // checked over a read-only connection and with no parameters bound.
        ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            // A one-row derived table (the next player id) may be scanned.
            const bool allowed = detail == "SCAN CONSTANT ROW" || detail.rfind("SCAN (subquery-", 0) == 0 ||
                                 (sql == velnor::server::board_sql::kTop &&
                                  detail == "SCAN b USING COVERING INDEX best_board");
            EXPECT_TRUE(detail.rfind("SCAN", 0) != 0 || allowed) << detail;
            // A temporary B-tree means SQLite has to collect rows to sort, group or de-duplicate
            // them; the order has to come from an index instead.
            EXPECT_EQ(detail.find("TEMP B-TREE"), std::string::npos) << detail;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// A board of 40 players whose scores tie in pairs, submitted in a shuffled
// order; the expected board is sorted here from what was submitted.
class BoardWindowTest : public ScoreStoreTest {
protected:
    struct Entry {
        std::string device;
        std::int32_t score;
        // Place in the submission order, from 0; among equal scores the lower one ranks first.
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
            // Integer division makes the pairs: devices 6 and 7 both get 10 * 3 = 30. The name
            // stays empty until the store is asked for it below.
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

    // Rows must be consecutive ranks first..last and match the expected board.
    void expectWindow(const std::vector<Skor>& rows, int first, int last)
    {
        // A wrong row count ends the helper here, before the model could be indexed past its end;
        // the calling test itself goes on.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(last - first + 1));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int rank = first + static_cast<int>(i);
            const Entry& e = model[static_cast<std::size_t>(rank - 1)];
            EXPECT_EQ(rows[i], (Skor{rank, e.score, e.name, ""})) << "row " << i;
        }
    }

    // The expected board, best first once build has sorted it: model[r - 1] is the player at rank
    // r. A test that submits more must change it by hand.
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
    // Rank 9 is the first whose window leaves the top, 9 - 7 = 2 to 9 + 8 = 17. Rank 33 would
    // reach 41, so its window slides back to 25 to 40.
    for (const Case& c : cases) {
        SCOPED_TRACE("player at rank " + std::to_string(c.playerRank));
        const auto rows = store->around(model[static_cast<std::size_t>(c.playerRank - 1)].device);
        expectWindow(rows, c.first, c.last);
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

    // The old row is taken out before the search, so the mover is not on the model twice. Twenty
    // players have 100 or more, which makes the new rank 21 and the window 14 to 29.
    model.erase(model.begin() + 34);
    auto it = std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.score < score; });
    const int newRank = static_cast<int>(it - model.begin()) + 1;
    // Arrival 1000 is later than the 0 to 39 given out by build. The rank was worked out above
    // because insert may invalidate the iterator.
    model.insert(it, Entry{mover.device, score, 1000, mover.name});
    ASSERT_EQ(newRank, 21);
    expectWindow(rows, newRank - 7, newRank + 8);
    expectWindow(store->best(), 1, 16);
}

TEST_F(BoardWindowTest, SmallBoardsAreShownWhole)
{
    build(5);
    for (int rank = 1; rank <= 5; ++rank)
        expectWindow(store->around(model[static_cast<std::size_t>(rank - 1)].device), 1, 5);
    expectWindow(store->best(), 1, 5);
}

TEST_F(BoardWindowTest, BestScoresAreTheTopSixteen)
{
    build(20);
    expectWindow(store->best(), 1, 16);
    // Ranks 3 and 4 share a score of 80, so this cut falls inside a pair: the limit counts rows,
    // and the earlier arrival gets the last one.
    expectWindow(store->best(3), 1, 3);
}

} // namespace
