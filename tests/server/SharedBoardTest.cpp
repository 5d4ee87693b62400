// The board on PostgreSQL with its ranks in Redis: several boards (servers) on one database,
// ranks held to the database's own count, the rank set rebuilt when it is missing or behind,
// and a Redis that is down refusing rank answers instead of giving wrong ones.
#include "PgBoardStore.h"
#include "PgConnection.h"
#include "PgQueries.h"
#include "RedisRanks.h"
#include "ScoreBoard.h"
#include "ServingLoop.h"
#include "TestBoard.h"
#include "TestBoardServers.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testsupport::PostgresCluster;
using velnor::server::BoardKey;
using velnor::server::ScoreBoard;
using velnor::server::Skor;
using velnor::server::StoreError;

namespace {

class SharedBoardTest : public ::testing::Test {
protected:
    TestBoardServers& servers = TestBoardServers::get();
    testsupport::TempDir dir;
    std::string db = testBoardDb(dir);

    std::unique_ptr<ScoreBoard> open(std::chrono::milliseconds keeper = std::chrono::milliseconds(0))
    {
        velnor::server::BoardOptions o;
        o.keeperPeriod = keeper;
        return openTestBoard(db, o);
    }

    std::vector<std::vector<std::string>> sql(const std::string& text) const { return PostgresCluster::query(db, text); }

    // The rank set of this database's board, read straight from Redis.
    std::unique_ptr<velnor::server::RedisRanks> ranks()
    {
        auto r = std::make_unique<velnor::server::RedisRanks>(*velnor::server::RedisAddress::parse(servers.redis.url()));
        r->bind(sql("SELECT board FROM board_meta")[0][0]);
        return r;
    }

    std::vector<BoardKey> databaseKeys() const
    {
        std::vector<BoardKey> keys;
        for (const auto& row : sql("SELECT neg_score, seq FROM best ORDER BY neg_score, seq"))
            keys.push_back(BoardKey{std::stoll(row[0]), std::stoll(row[1])});
        return keys;
    }

    // Every player on the board with 1 + the rows ahead, counted in SQL.
    std::map<std::string, std::int64_t> sqlRanks() const
    {
        std::map<std::string, std::int64_t> out;
        for (const auto& row : sql("SELECT convert_from(p.device, 'UTF8'), 1 + (SELECT count(*) FROM best AS o "
                                   "WHERE (o.neg_score, o.seq) < (b.neg_score, b.seq)) "
                                   "FROM best AS b JOIN players AS p ON p.id = b.player"))
            out[row[0]] = std::stoll(row[1]);
        return out;
    }

    std::string ranksKey() { return ranks()->ranksKey(); }
    std::string versionKey() { return ranks()->versionKey(); }
};

std::int64_t ownRank(const std::vector<Skor>& rows, const std::string& name)
{
    for (const Skor& s : rows)
        if (s.isim == name)
            return s.sira;
    return 0;
}

// Two boards on one database stand for two servers: each one's writes reach the other's
// ranks, through ties and extreme scores, and every rank is the database's count.
TEST_F(SharedBoardTest, TwoServersOnOneDatabaseAnswerTheDatabasesRanks)
{
    auto a = open();
    auto b = open();
    std::vector<std::string> devices;
    std::map<std::string, std::string> names;
    for (int i = 0; i < 24; ++i) {
        devices.push_back("d" + std::to_string(i));
        names[devices.back()] = (i % 2 ? a : b)->login(devices.back());
    }
    EXPECT_EQ(names["d0"], "Oyuncu1");
    EXPECT_EQ(names["d23"], "Oyuncu24") << "one numbering across servers";
    // Each one's best scores show the other's games too.
    a->submit("d0", 5, 1, 1);
    ASSERT_EQ(a->best().size(), 1u);
    b->submit("d1", 6, 1, 1);
    EXPECT_EQ(a->best().size(), 2u);
    EXPECT_EQ(a->best(), b->best());
    b->rename("d0", "Renamed"); // moves no score, still a change the other must see
    EXPECT_EQ(a->best().at(1).isim, "Renamed");
    names["d0"] = "Renamed";

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(7 + t));
            ScoreBoard& board = t % 2 ? *a : *b;
            for (int i = 0; i < 40; ++i) {
                const std::string& d = devices[rng() % devices.size()];
                std::int32_t score = static_cast<std::int32_t>(rng() % 8) * 10; // many ties
                if (i % 13 == 0)
                    score = rng() % 2 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
                const auto rows = board.submit(d, score, 1, 1);
                ASSERT_FALSE(rows.empty());
                for (std::size_t k = 1; k < rows.size(); ++k) {
                    ASSERT_EQ(rows[k].sira, rows[k - 1].sira + 1);
                    ASSERT_LE(rows[k].puan, rows[k - 1].puan);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();

    const auto expected = sqlRanks();
    for (ScoreBoard* board : {a.get(), b.get()}) {
        for (const auto& [device, rank] : expected)
            EXPECT_EQ(ownRank(board->around(device), names[device]), rank) << device;
    }
    EXPECT_EQ(ranks()->keys(), databaseKeys());
    // Unique ranks 1..N.
    std::vector<std::int64_t> all;
    for (const auto& [d, r] : expected)
        all.push_back(r);
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], static_cast<std::int64_t>(i + 1));
}

// The window of rows around a player: 7 ahead and 8 behind when there is room, else filled
// from the other side, each row with its rank, ties (pairs of equal scores) by arrival.
TEST_F(SharedBoardTest, RowsAroundAPlayerAreTheWindowOfTheBoard)
{
    auto board = open();
    for (int i = 0; i < 40; ++i)
        board->submit("w" + std::to_string(i), (39 - i) / 2, 1, 1); // w0 first, w39 last
    struct Case {
        int rank, first, last;
    };
    const Case cases[] = {{1, 1, 16}, {8, 1, 16}, {9, 2, 17}, {20, 13, 28}, {33, 25, 40}, {40, 25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        const auto rows = board->around("w" + std::to_string(c.rank - 1));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.last - c.first + 1));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int rank = c.first + static_cast<int>(i);
            EXPECT_EQ(rows[i], (Skor{rank, (40 - rank) / 2, "Oyuncu" + std::to_string(rank), "", rank == c.rank}));
        }
    }
    EXPECT_EQ(board->best(3), (std::vector<Skor>{{1, 19, "Oyuncu1", ""}, {2, 19, "Oyuncu2", ""}, {3, 18, "Oyuncu3", ""}}));
}

TEST_F(SharedBoardTest, AMissingOrStaleRankSetIsRebuiltFromTheDatabaseAtStart)
{
    {
        auto board = open();
        for (int i = 0; i < 30; ++i)
            board->submit("p" + std::to_string(i), (i * 37) % 11, 1, 1);
        board->submit("p3", 1000, 1, 1);
    }
    const auto keys = databaseKeys();
    ASSERT_EQ(keys.size(), 30u);
    ASSERT_EQ(ranks()->keys(), keys);

    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> damage;
    };
    const Case cases[] = {
        {"set and version gone", {{"DEL", ranksKey()}, {"DEL", versionKey()}}},
        {"version behind", {{"DECR", versionKey()}}},
        {"version ahead", {{"INCR", versionKey()}}},
        {"a member lost, version still right", {{"ZPOPMIN", ranksKey()}, {"DEL", versionKey()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& command : c.damage)
            servers.redis.command(command);
        auto board = open();
        EXPECT_EQ(ranks()->keys(), keys);
        EXPECT_EQ(board->around("p3").at(0), (Skor{1, 1000, "Oyuncu4", "", true}));
    }
}

// A set changed behind the servers' back while they run (here: emptied) is found by the
// keeper and rebuilt; until then rank answers are refused, never wrong.
TEST_F(SharedBoardTest, TheKeeperRepairsASetThatFellBehindWhileRunning)
{
    auto board = open(std::chrono::milliseconds(100));
    for (int i = 0; i < 10; ++i)
        board->submit("k" + std::to_string(i), i, 1, 1);
    servers.redis.command({"DEL", ranksKey()});
    servers.redis.command({"SET", versionKey(), "1"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<Skor> rows;
    while (std::chrono::steady_clock::now() < end) {
        try {
            rows = board->around("k9");
            break;
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.busy()) << e.what();
        }
    }
    ASSERT_FALSE(rows.empty()) << "not repaired";
    EXPECT_EQ(rows[0], (Skor{1, 9, "Oyuncu10", "", true}));
    EXPECT_EQ(ranks()->keys(), databaseKeys());
}

// Redis stopping while games come in: every game is stored and answered as stored (with the
// first rows, whose ranks need no index), none is lost or counted twice, and a game sent
// again is recorded once. Rank answers are refused meanwhile, never wrong.
TEST_F(SharedBoardTest, GamesStoredWhileRedisIsDownAreAnsweredAsStoredAndCountedOnce)
{
    auto board = open(std::chrono::milliseconds(100));
    auto other = open(std::chrono::milliseconds(100));
    board->submit("r1", 50, 1, 1);
    ASSERT_EQ(other->best().at(0).isim, "Oyuncu1"); // kept by the other server

    // Writers on both servers, Redis stopped under them.
    constexpr int kWriters = 4, kGames = 30;
    std::atomic<int> answered{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t)
        writers.emplace_back([&, t] {
            ScoreBoard& b = t % 2 ? *other : *board;
            for (int i = 0; i < kGames; ++i) {
                const auto rows = b.submit("w" + std::to_string(t), 100 + i, 2, 1);
                EXPECT_FALSE(rows.empty());
                ++answered;
            }
        });
    while (answered < kWriters * kGames / 3)
        std::this_thread::yield();
    servers.redis.stop();
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(sql("SELECT count(*) FROM submissions")[0][0], std::to_string(1 + kWriters * kGames));

    // Answered from the first rows: the game shows, ranked as the database orders it.
    const auto rows = board->submit("r2", 1000, 1, 1);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (Skor{1, 1000, "Oyuncu" + std::to_string(2 + kWriters), "", true}));
    EXPECT_EQ(board->submit("r2", 1000, 1, 1), rows) << "sent again";
    EXPECT_EQ(sql("SELECT count(*) FROM submissions")[0][0], std::to_string(2 + kWriters * kGames));
    EXPECT_THROW(board->around("r1"), StoreError);
    EXPECT_EQ(board->unready(), "rank index unavailable");
    EXPECT_EQ(board->login("r3"), "Oyuncu" + std::to_string(3 + kWriters));
    board->rename("r1", "Yeni");

    servers.redis.start();
    ASSERT_TRUE(servers.redis.running());
    // Redis came back empty: the keeper rebuilds it from the database.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<Skor> around;
    while (around.empty() && std::chrono::steady_clock::now() < end) {
        try {
            around = board->around("r1");
        } catch (const StoreError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_FALSE(around.empty()) << "not rebuilt";
    EXPECT_EQ(around.back(), (Skor{2 + kWriters, 50, "Yeni", "", true}));
    EXPECT_EQ(board->unready(), "");
    EXPECT_EQ(ranks()->keys(), databaseKeys());
    // The rename made while Redis was away reaches the other server's best scores.
    EXPECT_EQ(other->best().back().isim, "Yeni");
}

std::int64_t rebuildsOf(ScoreBoard& board)
{
    return dynamic_cast<velnor::server::PgBoardStore&>(board.store()).rebuilds();
}

// Redis coming back empty under a board of some size, with games going to both servers: one
// server rebuilds the set, aside, while games go on being committed on both; then the set is
// the database's, games of the rebuild's time included.
TEST_F(SharedBoardTest, ASetLostWhileRunningIsRebuiltOnceAsideWhileGamesGoOn)
{
    open(); // the schema
    sql("INSERT INTO players(id, device, name) SELECT i, convert_to('seed-' || i, 'UTF8'), 'Oyuncu' || i "
        "FROM generate_series(1, 200000) AS i;"
        "INSERT INTO submissions(seq, player, score, time, level, received) "
        "SELECT id, id, ((id * 2654435761) % 1000003)::integer, 60, 3, 0 FROM players;"
        "INSERT INTO best(player, neg_score, seq, name, country) SELECT s.player, -s.score, s.seq, p.name, "
        "p.country FROM submissions AS s JOIN players AS p ON p.id = s.player;"
        "SELECT setval(pg_get_serial_sequence('submissions', 'seq'), 200000); ANALYZE;");
    auto a = open(std::chrono::milliseconds(100));
    auto b = open(std::chrono::milliseconds(100));
    const std::int64_t before = rebuildsOf(*a) + rebuildsOf(*b);

    std::atomic<bool> stop{false};
    std::atomic<int> games{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            ScoreBoard& board = t % 2 ? *a : *b;
            for (int i = 0; !stop; ++i) {
                // Players of the seed and new ones, better and worse than their best.
                const std::string d = i % 3 ? "seed-" + std::to_string(1 + (i * 7919 + t * 104729) % 200000)
                                            : "new-" + std::to_string(t) + "-" + std::to_string(i);
                board.submit(d, static_cast<std::int32_t>((i * 31337 + t) % 1000003), 1, 1);
                ++games;
            }
        });
    while (games < 50)
        std::this_thread::yield();
    const std::string claim = "velnor:{" + sql("SELECT board FROM board_meta")[0][0] + "}:rebuild";
    servers.redis.command({"FLUSHALL"});
    // Games committed while the claim is held: the rebuild holds no write back for its length.
    int firstSeen = -1, lastSeen = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        const int g = games;
        if (servers.redis.command({"EXISTS", claim}) == "1") {
            if (firstSeen < 0)
                firstSeen = g;
            lastSeen = games;
        } else if (firstSeen >= 0) {
            break;
        }
    }
    const auto until = games + 50;
    while (games < until)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : writers)
        t.join();

    ASSERT_GE(firstSeen, 0) << "no rebuild was claimed";
    EXPECT_GT(lastSeen, firstSeen) << "no game was committed during the rebuild";
    EXPECT_EQ(rebuildsOf(*a) + rebuildsOf(*b), before + 1) << "one rebuild across both servers";
    // Every publish after the swap found the set where it left it.
    EXPECT_EQ(ranks()->keys(), databaseKeys());
    const auto rows = a->around("seed-1");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(b->around("seed-1"), rows);
}

// Best scores read the change stamp off the caller's thread: a Redis that answers nothing
// holds no serving thread, and the answer comes once it answers again.
TEST_F(SharedBoardTest, BestScoresDoNotHoldTheCallerWhileRedisIsSlow)
{
    auto board = open();
    board->submit("p", 5, 1, 1);
    std::promise<std::vector<Skor>> answer;
    std::atomic<bool> answered{false};
    servers.redis.signal(SIGSTOP);
    board->bestAsync(
        [&](std::vector<Skor> rows, std::exception_ptr) {
            answered = true;
            answer.set_value(std::move(rows));
        },
        [](std::function<void()> task) { task(); });
    const bool early = answered;
    servers.redis.signal(SIGCONT);
    EXPECT_FALSE(early) << "the caller waited for Redis";
    EXPECT_EQ(answer.get_future().get(), (std::vector<Skor>{{1, 5, "Oyuncu1", ""}}));
}

// Stamp reads are pipelined: however many best-score requests are on their way, each is
// answered once, with every game another server committed before it was asked; and those
// on their way when Redis stops answering are answered from the database after a read's
// timeout.
TEST_F(SharedBoardTest, BestScoresFromManyThreadsEachSeeWhatWasCommittedBeforeThem)
{
    auto reader = open();
    auto writer = open();
    std::atomic<int> answered{0}, stale{0}, next{1};
    // Asks for the best scores; the leader must be at least `score`.
    auto ask = [&](int score, std::function<void()> then) {
        reader->bestAsync(
            [&, score, then](std::vector<Skor> rows, std::exception_ptr e) {
                if (e || rows.empty() || rows.front().puan < score)
                    ++stale;
                ++answered;
                then();
            },
            [](std::function<void()> task) { task(); });
    };
    // Keeps stamp reads on their way all the time, as a busy server has them.
    std::atomic<bool> busy{true};
    std::atomic<int> outstanding{0};
    std::thread background([&] {
        while (busy) {
            if (outstanding >= 16) {
                std::this_thread::yield();
                continue;
            }
            ++outstanding;
            reader->bestAsync([&](std::vector<Skor>, std::exception_ptr) { --outstanding; },
                              [](std::function<void()> task) { task(); });
        }
    });
    constexpr int kThreads = 4, kRounds = 30, kAsks = 5;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const int score = next++; // above every game before it: the new leader
                writer->submit("p" + std::to_string(t) + "-" + std::to_string(i), score, 1, 1);
                std::promise<void> all;
                auto left = std::make_shared<std::atomic<int>>(kAsks);
                for (int k = 0; k < kAsks; ++k)
                    ask(score, [&all, left] {
                        if (--*left == 0)
                            all.set_value();
                    });
                all.get_future().wait();
            }
        });
    for (std::thread& t : threads)
        t.join();
    busy = false;
    background.join();
    EXPECT_EQ(answered, kThreads * kRounds * kAsks);

    servers.redis.signal(SIGSTOP);
    constexpr int kStuck = 50;
    for (int k = 0; k < kStuck; ++k)
        ask(next - 1, [] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past the read timeout (1 s)
    servers.redis.signal(SIGCONT);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered < kThreads * kRounds * kAsks + kStuck && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(answered, kThreads * kRounds * kAsks + kStuck);
    EXPECT_EQ(stale, 0);
    while (outstanding > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(outstanding, 0);
}

// On a serving loop the stamp is read and answered on that loop: an answer the kept rows
// give comes back on the loop's own thread, still with every game committed before it was
// asked; a Redis that stops answering holds neither the loop nor the answers past the
// read's timeout, and the loop reads on its own again once Redis is back.
TEST_F(SharedBoardTest, BestScoresOnAServingLoopAreAnsweredThereAndSeeEveryEarlierGame)
{
    auto reader = open();
    auto writer = open();
    boost::asio::io_context loop;
    auto work = boost::asio::make_work_guard(loop);
    std::thread serving([&] {
        const velnor::server::ServingLoopScope scope(loop);
        loop.run();
    });
    const std::thread::id loopThread = serving.get_id();
    struct Answer {
        std::int32_t leader = -1;
        bool onLoop = false;
    };
    // Asks `n` times at once from the loop; the answers once all are in.
    auto ask = [&](int n) {
        auto answers = std::make_shared<std::vector<std::promise<Answer>>>(n);
        boost::asio::post(loop, [&, answers] {
            for (auto& p : *answers)
                reader->bestAsync(
                    [&, p = &p](std::vector<Skor> rows, std::exception_ptr e) {
                        p->set_value({e || rows.empty() ? -1 : rows.front().puan, std::this_thread::get_id() == loopThread});
                    },
                    [](std::function<void()> task) { task(); });
        });
        std::vector<Answer> out;
        for (auto& p : *answers)
            out.push_back(p.get_future().get());
        return out;
    };
    // The loop reads on its own once the thread has handed it a connection.
    auto answeredOnLoop = [&](std::int32_t leader) {
        for (int i = 0; i < 50; ++i) {
            const auto got = ask(1);
            EXPECT_EQ(got[0].leader, leader);
            if (got[0].onLoop)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };

    writer->submit("p0", 1, 1, 1);
    ask(1); // keeps the rows under the stamp
    EXPECT_TRUE(answeredOnLoop(1));
    int stale = 0;
    for (int score = 2; score <= 40; ++score) {
        writer->submit("p" + std::to_string(score), score, 1, 1);
        for (const Answer& a : ask(8))
            stale += a.leader != score;
    }
    EXPECT_EQ(stale, 0);

    servers.redis.signal(SIGSTOP);
    auto stuck = std::async(std::launch::async, [&] { return ask(20); });
    std::promise<void> ran;
    boost::asio::post(loop, [&] { ran.set_value(); });
    const bool loopFree = ran.get_future().wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
    const bool heldPastTimeout = stuck.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    servers.redis.signal(SIGCONT);
    EXPECT_TRUE(loopFree) << "the loop waited for Redis";
    EXPECT_FALSE(heldPastTimeout) << "answers waited past the read timeout";
    for (const Answer& a : stuck.get())
        EXPECT_EQ(a.leader, 40); // from the database
    writer->submit("p41", 41, 1, 1);
    EXPECT_TRUE(answeredOnLoop(41));

    work.reset();
    serving.join();
}

// The same game sent again within the window is recorded once, on whichever server it lands.
TEST_F(SharedBoardTest, AGameSentAgainIsRecordedOnceAcrossServers)
{
    auto a = open();
    auto b = open();
    const auto first = a->submit("g", 40, 30, 2);
    EXPECT_EQ(b->submit("g", 40, 30, 2), first);
    b->submit("g", 40, 31, 2);
    a->submit("h", 40, 30, 2);
    EXPECT_EQ(sql("SELECT count(*) FROM submissions")[0][0], "3");
    sql("UPDATE submissions SET received = received - " +
        std::to_string(velnor::server::pg_sql::kRetryWindowSeconds + 1));
    a->submit("h", 40, 30, 2);
    EXPECT_EQ(sql("SELECT count(*) FROM submissions")[0][0], "4");
}

// A write the database refuses at COMMIT (a deferred foreign key) fails alone; the batch's
// other writes and the ranks go on.
TEST_F(SharedBoardTest, AWriteRefusedAtCommitFailsAloneAndNeverReachesTheRanks)
{
    velnor::server::BoardOptions o;
    o.writes.window = std::chrono::milliseconds(200);
    auto board = openTestBoard(db, o);
    board->submit("base", 1, 1, 1);
    sql(R"sql(
        CREATE TABLE trap(player bigint REFERENCES players(id) DEFERRABLE INITIALLY DEFERRED);
        CREATE FUNCTION trap_f() RETURNS trigger LANGUAGE plpgsql AS $$
            BEGIN INSERT INTO trap VALUES (-1); RETURN NEW; END $$;
        CREATE TRIGGER trap_new AFTER INSERT OR UPDATE ON best FOR EACH ROW
            WHEN (NEW.neg_score = -666) EXECUTE FUNCTION trap_f();
    )sql");
    std::vector<std::thread> threads;
    std::vector<int> failed(12, 0);
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&, i] {
            try {
                board->submit("t" + std::to_string(i), i == 5 ? 666 : i, 1, 1);
            } catch (const StoreError& e) {
                failed[static_cast<std::size_t>(i)] = e.busy() ? 2 : 1;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(failed[static_cast<std::size_t>(i)], i == 5 ? 1 : 0) << i;
    EXPECT_EQ(sql("SELECT count(*) FROM submissions")[0][0], "12");
    EXPECT_TRUE(board->around("t5").empty());
    EXPECT_EQ(ranks()->keys(), databaseKeys());
    EXPECT_EQ(ownRank(board->submit("t5", 20, 1, 1), board->login("t5")), 1);
}

// Devices are kept byte for byte: one that holds U+0000 is not the one cut off before it.
// A row's name and country are kept with the player's best, so each change of a player's
// must reach it, from either server, and a board made before they were kept gets them.
TEST_F(SharedBoardTest, RowsShowThePlayersNameAndCountryAcrossChangesAndAnUpgrade)
{
    auto a = open();
    auto b = open();
    a->login("x", "TR");
    a->submit("x", 5, 1, 1);
    b->submit("y", 3, 1, 1);
    b->rename("y", "Ayse");  // after the best was stored
    b->login("x", "DE");     // a country that changed
    a->rename("z", "Zeki");  // a player first seen by a rename
    a->submit("z", 4, 1, 1); // whose best comes after it
    const std::vector<Skor> rows{{1, 5, "Oyuncu1", "DE"}, {2, 4, "Zeki", ""}, {3, 3, "Ayse", ""}};
    EXPECT_EQ(a->best(), rows);
    std::vector<Skor> aroundY = rows;
    aroundY[2].sen = true;
    EXPECT_EQ(b->around("y"), aroundY);
    a.reset();
    b.reset();

    sql("ALTER TABLE best DROP COLUMN name, DROP COLUMN country; UPDATE board_meta SET schema_version = 2");
    auto upgraded = open();
    EXPECT_EQ(upgraded->best(), rows);
    upgraded->rename("x", "Xavier");
    EXPECT_EQ(upgraded->around("z").front().isim, "Xavier");
}

TEST_F(SharedBoardTest, DevicesKeepTheirExactBytes)
{
    auto board = open();
    EXPECT_EQ(board->login("same"), "Oyuncu1");
    EXPECT_EQ(board->login(std::string("same\0other", 10)), "Oyuncu2");
    board->rename(std::string("same\0other", 10), "Nul");
    EXPECT_EQ(board->login("same"), "Oyuncu1");
}

// Every read a request makes must reach its rows through an index and never sort: at 10^6
// players a scan or a sort costs far more than the request, and no answer shows it. With
// scans and sorts priced out, the planner only picks one when there is no other way.
TEST_F(SharedBoardTest, EveryReadOfARequestIsAnIndexWalk)
{
    namespace q = velnor::server::pg_sql;
    auto board = open();
    board->submit("p", 1, 1, 1);
    struct Case {
        const char* sql;
        const char* args;
    };
    const Case cases[] = {{q::kPlayerName, "('\\x70')"}, {q::kTop, "(16)"}, {q::kAround, "('\\x70', 7, 8)"},
                          {q::kBoardVersion, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::string plan;
        for (const auto& row : sql(std::string("SET enable_seqscan = off; SET enable_sort = off; PREPARE s AS ") +
                                   c.sql + "; EXPLAIN EXECUTE s" + c.args))
            plan += row[0] + "\n";
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("Sort  ("), std::string::npos) << plan;
        EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
    }
}

// A reader session keeps one plan per statement, made without the parameters' values, so
// those plans must be the index walks too, on a board large enough for the planner to weigh
// a sort or parallel workers against them.
TEST_F(SharedBoardTest, TheReadersKeptPlansAreIndexWalks)
{
    namespace q = velnor::server::pg_sql;
    auto board = open();
    sql("INSERT INTO players(id, device, name) SELECT i, convert_to('d' || i, 'UTF8'), 'n' || i "
        "FROM generate_series(1, 200000) AS i; "
        "INSERT INTO submissions(seq, player, score, time, level, received) "
        "SELECT id, id, (id * 7919) % 100003, 60, 3, 0 FROM players; "
        "INSERT INTO best(player, neg_score, seq, name, country) SELECT player, -score, seq, '', '' FROM submissions; "
        "ANALYZE");
    const std::pair<const char*, const char*> cases[] = {
        {q::kTop, "(16)"}, {q::kAround, "('\\x6431', 7, 9)"}, {q::kPlayerName, "('\\x6431')"}};
    for (const auto& [text, args] : cases) {
        SCOPED_TRACE(text);
        std::string plan;
        for (const auto& row : sql(std::string("PREPARE settings AS ") + q::kReaderSettings +
                                   "; EXECUTE settings('10000'); PREPARE s AS " + text + "; EXPLAIN EXECUTE s" + args))
            plan += row[0] + "\n";
        for (const char* costly : {"Seq Scan", "Sort  (", "Gather", "JIT"})
            EXPECT_EQ(plan.find(costly), std::string::npos) << plan;
    }
}

TEST(SharedBoardSetup, PasswordsNeverReachAMessage)
{
    using velnor::server::redactedConnectionString;
    EXPECT_EQ(redactedConnectionString("postgresql://velnor:s3cret@db.example:5432/board"),
              "postgresql://velnor:***@db.example:5432/board");
    EXPECT_EQ(redactedConnectionString("postgresql://db/board?user=v&password=s3cret&sslmode=require"),
              "postgresql://db/board?user=v&password=***&sslmode=require");
    EXPECT_EQ(redactedConnectionString("host=db password='s 3cret' user=v"), "host=db password=*** user=v");
    EXPECT_EQ(redactedConnectionString("postgresql://velnor@db/board"), "postgresql://velnor@db/board");

    const int port = testsupport::closedPort();
    const std::string uri = "postgresql://velnor:s3cret@127.0.0.1:" + std::to_string(port) + "/board";
    velnor::server::BoardOptions o;
    o.redis = "redis://:r3dis-secret@127.0.0.1:" + std::to_string(testsupport::closedPort());
    try {
        velnor::server::openScoreBoard(uri, o);
        ADD_FAILURE() << "opened a database nobody serves";
    } catch (const StoreError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
        EXPECT_EQ(what.find("r3dis-secret"), std::string::npos) << what;
        EXPECT_NE(what.find("velnor:***@127.0.0.1"), std::string::npos) << what;
    }
    EXPECT_THROW(velnor::server::openScoreBoard(uri), StoreError) << "a PostgreSQL board without Redis";
}

} // namespace
