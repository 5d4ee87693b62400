// Real velnor-server processes on one PostgreSQL database and one Redis: writes going to
// both answer the ranks of a model of the board, and a server killed outright during
// writes loses no acknowledged score.
#include "ScoreRequest.h"
#include "TestBoard.h"
#include "TestBoardServers.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <libpq-fe.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using testsupport::PostgresCluster;
using testsupport::ServerProcess;

namespace {

class SharedServersTest : public ::testing::Test {
protected:
    TestBoardServers& servers = TestBoardServers::get();
    testsupport::TempDir dir;
    std::string db = testBoardDb(dir);

    std::unique_ptr<ServerProcess> start()
    {
        auto s = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--db", db, "--redis", servers.redis.url(), "--listen", "127.0.0.1:0", "--threads", "2", "--geoip", "none"});
        EXPECT_GT(s->port(), 0) << s->output();
        return s;
    }
};

struct Answer {
    int status = 0;
    nlohmann::json body;
};

Answer fetch(httplib::Client& c, const std::string& target)
{
    auto res = c.Get(target.c_str());
    if (!res)
        return {};
    Answer a{res->status, nullptr};
    if (res->status == 200 && nlohmann::json::accept(res->body))
        a.body = nlohmann::json::parse(res->body);
    return a;
}

std::unique_ptr<httplib::Client> client(int port)
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_connection_timeout(2, 0);
    c->set_read_timeout(10, 0);
    return c;
}

// Four writers, each owning ten players and sending its games alternately to the two
// servers. A writer's scores are all of one residue mod 4, so scores tie only within one
// writer, whose games are answered one after the other: the model knows every tie's order.
TEST_F(SharedServersTest, WritesToTwoServersAnswerTheRanksOfTheModel)
{
    auto a = start();
    auto b = start();
    const int ports[] = {a->port(), b->port()};
    constexpr int kWriters = 4, kOwn = 10, kGames = 60;

    std::map<std::string, std::string> names; // device -> default name
    {
        auto c = client(ports[0]);
        for (int i = 0; i < kWriters * kOwn; ++i) {
            const std::string d = "w" + std::to_string(i % kWriters) + "-" + std::to_string(i / kWriters);
            const Answer login = fetch(*c, "/giris?id=" + d);
            ASSERT_EQ(login.status, 200);
            names[d] = login.body["isim"];
        }
    }

    struct Best {
        std::int32_t score;
        int writer, order; // when it was set
    };
    std::vector<std::map<std::string, Best>> bests(kWriters);
    // What went wrong, per game: the kind of fault tells a store that refused from ranks
    // that were not read and from rows that are wrong.
    std::mutex failMutex;
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& d, int i, const std::string& what) {
        std::lock_guard lock(failMutex);
        failures.push_back(d + " game " + std::to_string(i) + ": " + what);
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            std::unique_ptr<httplib::Client> clients[] = {client(ports[0]), client(ports[1])};
            std::mt19937 rng(static_cast<unsigned>(40 + w));
            for (int i = 0; i < kGames; ++i) {
                const std::string d = "w" + std::to_string(w) + "-" + std::to_string(rng() % kOwn);
                const std::int32_t score = static_cast<std::int32_t>(4 * (rng() % 6) + w);
                const Answer r = fetch(*clients[(i + w) % 2], scoreUrl(d, score, 1, 1));
                if (r.status != 200) {
                    fail(d, i, "status " + std::to_string(r.status));
                    continue;
                }
                auto it = bests[static_cast<std::size_t>(w)].find(d);
                if (it == bests[static_cast<std::size_t>(w)].end() || score > it->second.score)
                    bests[static_cast<std::size_t>(w)][d] = Best{score, w, i};
                // The player's own row carries its best as the model has it.
                const nlohmann::json* own = nullptr;
                for (std::size_t k = 0; k < r.body.size(); ++k) {
                    if (k > 0 && r.body[k]["sira"] != r.body[k - 1]["sira"].get<int>() + 1)
                        fail(d, i, "ranks skip after " + r.body[k - 1]["sira"].dump() + ": " + r.body.dump());
                    if (r.body[k]["isim"] == names[d])
                        own = &r.body[k];
                }
                if (!own)
                    fail(d, i, "no row of the player's: " + r.body.dump());
                else if ((*own)["puan"] != bests[static_cast<std::size_t>(w)][d].score || !own->value("sen", false))
                    fail(d, i, "own row " + own->dump() + ", best " + std::to_string(bests[static_cast<std::size_t>(w)][d].score));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);

    // The model's board: score down, ties by the order the writer's games were answered.
    std::vector<std::pair<std::string, Best>> model;
    for (const auto& m : bests)
        model.insert(model.end(), m.begin(), m.end());
    std::sort(model.begin(), model.end(), [](const auto& x, const auto& y) {
        return x.second.score != y.second.score ? x.second.score > y.second.score : x.second.order < y.second.order;
    });
    // A game that can't be better (the lowest score) answers every player's window; both
    // servers must show the model there, row by row.
    for (std::size_t i = 0; i < model.size(); ++i) {
        SCOPED_TRACE(model[i].first);
        auto c = client(ports[i % 2]);
        const Answer r = fetch(*c, scoreUrl(model[i].first, std::numeric_limits<std::int32_t>::min(), 1, 1));
        ASSERT_EQ(r.status, 200);
        bool own = false;
        for (const auto& row : r.body) {
            const int rank = row["sira"];
            ASSERT_GE(rank, 1);
            ASSERT_LE(rank, static_cast<int>(model.size()));
            const auto& expected = model[static_cast<std::size_t>(rank - 1)];
            EXPECT_EQ(row["puan"], expected.second.score) << "rank " << rank;
            EXPECT_EQ(row["isim"], names[expected.first]) << "rank " << rank;
            own = own || rank == static_cast<int>(i + 1);
        }
        EXPECT_TRUE(own);
    }
    auto ca = client(ports[0]);
    auto cb = client(ports[1]);
    EXPECT_EQ(fetch(*ca, "/").body, fetch(*cb, "/").body);
}

// 8 writers send games with scores unique to each request to both servers; one server is
// killed with SIGKILL in the middle. Every game either server acknowledged is in the
// database, the survivor goes on, the rank set ends equal to the database, and the killed
// server starts again on the same database.
TEST_F(SharedServersTest, KillingAServerDuringWritesLosesNoAcknowledgedScore)
{
    auto a = start();
    auto b = start();
    const int ports[] = {a->port(), b->port()};
    std::atomic<bool> stop{false};
    std::vector<std::vector<std::pair<std::string, int>>> acked(8);
    // The survivor may answer busy (503) while the index is rebuilt after the kill (the
    // killed server can die between its COMMIT and publishing it); anything else is a fault,
    // and it must go on acknowledging games after the kill.
    std::mutex failMutex;
    std::vector<int> survivorFailures;
    std::atomic<bool> killed{false};
    std::atomic<int> survivorAckedAfterKill{0};
    std::atomic<int> ackedBy[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 8; ++w) {
        threads.emplace_back([&, w] {
            std::unique_ptr<httplib::Client> clients[] = {client(ports[0]), client(ports[1])};
            for (int i = 0; !stop; ++i) {
                const std::string d = "k" + std::to_string(w) + "-" + std::to_string(i % 50);
                const int score = w * 1000000 + i;
                const int server = i % 2;
                const bool after = killed;
                const Answer r = fetch(*clients[server], scoreUrl(d, score, 1, 1));
                if (r.status == 200) {
                    acked[static_cast<std::size_t>(w)].emplace_back(d, score);
                    ++ackedBy[server];
                    if (server == 1 && after)
                        ++survivorAckedAfterKill;
                } else if (server == 1 && r.status != 503) {
                    std::lock_guard lock(failMutex);
                    survivorFailures.push_back(r.status);
                }
            }
        });
    }
    // Waits for counts, not for time (bounded, so a fault fails and does not hang): the kill
    // comes with both servers well into acknowledging games, and the writing ends once the
    // survivor has acknowledged games sent after the kill.
    auto waitFor = [](const auto& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    const bool bothWriting = waitFor([&] { return ackedBy[0] >= 60 && ackedBy[1] >= 60; });
    a->signal(SIGKILL);
    const bool died = a->wait().has_value();
    killed = true;
    const bool survivorWentOn = died && waitFor([&] { return survivorAckedAfterKill >= 30; });
    stop = true;
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(bothWriting) << "acknowledged: " << ackedBy[0] << " and " << ackedBy[1];
    ASSERT_TRUE(died);
    EXPECT_TRUE(survivorWentOn) << survivorAckedAfterKill << " acknowledged after the kill";
    EXPECT_TRUE(survivorFailures.empty()) << "statuses (0: no answer): " << ::testing::PrintToString(survivorFailures);

    std::set<std::pair<std::string, int>> stored;
    for (const auto& row : PostgresCluster::query(
             db, "SELECT convert_from(p.device, 'UTF8'), s.score FROM submissions AS s JOIN players AS p ON p.id = s.player"))
        stored.emplace(row[0], std::stoi(row[1]));
    std::size_t total = 0, lost = 0;
    for (const auto& list : acked) {
        for (const auto& game : list) {
            ++total;
            lost += stored.count(game) ? 0 : 1;
        }
    }
    EXPECT_GT(total, 100u);
    EXPECT_EQ(lost, 0u) << "of " << total << " acknowledged";

    // Started again on the same database, with the survivor running: the same board.
    auto again = start();
    auto c1 = client(again->port());
    auto c2 = client(ports[1]);
    EXPECT_EQ(fetch(*c1, "/").body, fetch(*c2, "/").body);
    EXPECT_EQ(fetch(*c1, "/readyz").status, 200);
    const Answer r1 = fetch(*c1, scoreUrl("k0-0", 0, 1, 1));
    const Answer r2 = fetch(*c2, scoreUrl("k0-0", 0, 1, 1));
    ASSERT_EQ(r1.status, 200);
    ASSERT_EQ(r2.status, 200);
    EXPECT_EQ(r1.body, r2.body);

    // The ranks equal the database's count for every player on the board.
    const auto rows = PostgresCluster::query(
        db, "SELECT convert_from(p.device, 'UTF8'), 1 + (SELECT count(*) FROM best AS o "
            "WHERE (o.neg_score, o.seq) < (b.neg_score, b.seq)) FROM best AS b JOIN players AS p ON p.id = b.player "
            "ORDER BY 2 LIMIT 40");
    for (const auto& row : rows) {
        const Answer r = fetch(*c2, scoreUrl(row[0], std::numeric_limits<std::int32_t>::min(), 1, 1));
        ASSERT_EQ(r.status, 200);
        const auto login = fetch(*c2, "/giris?id=" + row[0]);
        bool found = false;
        for (const auto& s : r.body)
            if (s["isim"] == login.body["isim"]) {
                found = true;
                EXPECT_EQ(s["sira"], std::stoi(row[1])) << row[0];
            }
        EXPECT_TRUE(found) << row[0];
    }
}

// A read that waits on the database holds no serving thread: with one serving thread and a
// login held up by a lock on the players' table, the server still answers.
TEST_F(SharedServersTest, AReadWaitingOnTheDatabaseHoldsNoServingThread)
{
    auto s = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--db", db, "--redis", servers.redis.url(), "--listen", "127.0.0.1:0", "--threads", "1", "--geoip", "none"});
    ASSERT_GT(s->port(), 0) << s->output();
    auto c = client(s->port());
    ASSERT_EQ(fetch(*c, "/giris?id=known").status, 200);

    PGconn* holder = PQconnectdb(db.c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN; LOCK TABLE players IN ACCESS EXCLUSIVE MODE"));
    std::atomic<bool> loginAnswered{false};
    Answer login;
    std::thread waiting([&] {
        auto lc = client(s->port());
        login = fetch(*lc, "/giris?id=known");
        loginAnswered = true;
    });
    // Once the server's read waits for the lock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end &&
           PostgresCluster::query(db, "SELECT count(*) FROM pg_locks WHERE NOT granted")[0][0] == "0")
        std::this_thread::yield();
    auto other = client(s->port());
    other->set_read_timeout(2, 0);
    const Answer health = fetch(*other, "/healthz");
    const bool loginWasWaiting = !loginAnswered;
    PQclear(PQexec(holder, "COMMIT"));
    PQfinish(holder);
    waiting.join();
    EXPECT_TRUE(loginWasWaiting) << "the login did not wait for the lock";
    EXPECT_EQ(health.status, 200) << "the serving thread was held by the login's read";
    EXPECT_EQ(login.status, 200);
}

TEST_F(SharedServersTest, ReadinessFollowsTheRankIndex)
{
    auto s = start();
    auto c = client(s->port());
    EXPECT_EQ(fetch(*c, "/healthz").status, 200);
    EXPECT_EQ(fetch(*c, "/readyz").status, 200);
    servers.redis.stop();
    EXPECT_EQ(fetch(*c, "/readyz").status, 503);
    EXPECT_EQ(fetch(*c, "/healthz").status, 200);
    // Stored, so a success: the first rows stand in for the ranks Redis would give.
    const Answer stored = fetch(*c, scoreUrl("x", 5, 1, 1));
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, nlohmann::json::parse(R"([{"sira":1,"puan":5,"isim":"Oyuncu1","ulke":"","sen":true}])"));
    EXPECT_EQ(fetch(*c, "/").status, 200);
    servers.redis.start();
    ASSERT_TRUE(servers.redis.running());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && fetch(*c, "/readyz").status != 200)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Answer r = fetch(*c, scoreUrl("x", 4, 1, 1));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body[0]["puan"], 5) << "the game stored while Redis was away";
    EXPECT_EQ(fetch(*c, "/readyz").status, 200);
}

} // namespace
