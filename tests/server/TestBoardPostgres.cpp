/*
 * Gives each call a new database, while all boards share one cluster and one Redis.
 */
#include "TestBoard.h"
#include "TestBoardServers.h"

std::string testBoardDb(const testsupport::TempDir&) { return TestBoardServers::get().postgres.createDatabase(); }

velnor::server::BoardOptions testBoardOptions(velnor::server::BoardOptions options)
{
    // Replaces any Redis URL the caller set.
    options.redis = TestBoardServers::get().redis.url();
    return options;
}
