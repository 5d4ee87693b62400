#pragma once
// The board a test runs on: a SQLite file in the test's folder, or, in the PostgreSQL build of
// the same tests (VELNOR_TEST_POSTGRES), a fresh database on a throwaway cluster with its ranks
// in a throwaway Redis, both started once per test process.
#include "ScoreBoard.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

#ifdef VELNOR_TEST_POSTGRES
#include "tests/support/BoardServers.h"

// The servers of this test process, started on first use.
struct TestBoardServers {
    testsupport::PostgresCluster postgres;
    testsupport::RedisServer redis;

    static TestBoardServers& get()
    {
        static TestBoardServers servers;
        return servers;
    }
};
#endif

// Where a board's database is: for SQLite a file in `dir`, else a new database.
inline std::string testBoardDb(const testsupport::TempDir& dir)
{
#ifdef VELNOR_TEST_POSTGRES
    (void)dir;
    return TestBoardServers::get().postgres.createDatabase();
#else
    return dir / "scores.db";
#endif
}

inline velnor::server::BoardOptions testBoardOptions(velnor::server::BoardOptions options = {})
{
#ifdef VELNOR_TEST_POSTGRES
    options.redis = TestBoardServers::get().redis.url();
#endif
    return options;
}

inline std::unique_ptr<velnor::server::ScoreBoard> openTestBoard(const std::string& db,
                                                                 const velnor::server::BoardOptions& options = {})
{
    return velnor::server::openScoreBoard(db, testBoardOptions(options));
}

inline std::unique_ptr<velnor::server::ScoreBoard> openTestBoard(const testsupport::TempDir& dir)
{
    return openTestBoard(testBoardDb(dir));
}
