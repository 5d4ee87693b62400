#pragma once

#include <memory>
#include <string>

namespace velnor::server {

class ScoreBoard;
struct BoardOptions;

// Whether --db names a PostgreSQL database (postgresql:// or postgres://)
// rather than a SQLite file.
bool isPostgresUri(const std::string& db);

// The board in a PostgreSQL database with its ranks in Redis, shared by any
// number of servers. Throws StoreError when either can't be reached or the
// database holds something else; the message never shows a password.
std::unique_ptr<ScoreBoard> openSharedBoard(const std::string& db, const BoardOptions& options);

} // namespace velnor::server
