#pragma once
// The board a test runs on: a SQLite file in the test's folder, or, in the PostgreSQL build of
// the same tests, a fresh database on a throwaway cluster with its ranks in a throwaway Redis,
// both started once per test process. The tests are compiled once; each test program links the
// one of TestBoardSqlite.cpp and TestBoardPostgres.cpp that says which.
#include "ScoreBoard.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

// Where a board's database is: for SQLite a file in `dir`, else a new database.
std::string testBoardDb(const testsupport::TempDir& dir);

// `options` with what the test program's board needs besides (the shared board's Redis).
velnor::server::BoardOptions testBoardOptions(velnor::server::BoardOptions options = {});

inline std::unique_ptr<velnor::server::ScoreBoard> openTestBoard(const std::string& db,
                                                                 const velnor::server::BoardOptions& options = {})
{
    return velnor::server::openScoreBoard(db, testBoardOptions(options));
}

inline std::unique_ptr<velnor::server::ScoreBoard> openTestBoard(const testsupport::TempDir& dir)
{
    return openTestBoard(testBoardDb(dir));
}
