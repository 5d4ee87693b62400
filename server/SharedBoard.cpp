/*
 * Opens a score board kept in PostgreSQL with ranks in Redis: it settles the Redis address and
 * password first, then builds the store and the rank index on top of one shared RedisRanks.
 */
#include "SharedBoard.h"

#include "PgBoardStore.h"
#include "PgConnection.h"
#include "RedisRanks.h"
#include "ScoreBoard.h"

#include <cstdlib>

namespace velnor::server {

bool isPostgresUri(const std::string& db)
{
    // A search that may start only at position 0 is a prefix test: a file path with the scheme
    // further in does not match.
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreBoard> openSharedBoard(const std::string& db, const BoardOptions& options)
{
    auto redis = RedisAddress::parse(options.redis);
    if (!redis)
        throw StoreError(false, "a PostgreSQL board keeps its ranks in Redis: --redis redis://HOST:PORT is needed");
    // So that the password need not be on a command line anyone may list.
    if (const char* password = std::getenv("VELNOR_REDIS_PASSWORD"); password && redis->password.empty())
        redis->password = password;
    try {
        auto ranks = std::make_shared<RedisRanks>(*redis);
        PgBoardStore::Options o;
        // Zero or a negative period leaves the default of PgBoardStore::Options in place.
        if (options.keeperPeriod.count() > 0)
            o.keeperPeriod = options.keeperPeriod;
        auto store = std::make_unique<PgBoardStore>(db, ranks, o);
        return std::make_unique<ScoreBoard>(std::move(store), std::make_unique<RedisRankIndex>(ranks), options.writes);
    } catch (const StoreError& e) {
        // busy() is carried over, so that callers can still tell a busy database from other
        // failures once the message is extended.
        throw StoreError(e.busy(), "database " + redactedConnectionString(db) + ": " + e.what());
    }
}

} // namespace velnor::server
