#include "SqliteConnection.h"

namespace velnor::server {

SqliteConnection::SqliteConnection(const std::string& path, Mode mode, int busyTimeoutMs)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "cannot open database: ";
        msg += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(rc, msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
        // journal_mode is stored in the file; setting it again is cheap.
        execConstant("PRAGMA journal_mode=WAL");
        execConstant(mode == Mode::ReadWrite ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        execConstant("PRAGMA foreign_keys=ON");
        // Pages read straight from the mapped file: under constant writes every
        // reader's page cache is dropped at each commit, and refilling it with
        // pread copies was the largest cost of a request's reads.
        execConstant("PRAGMA mmap_size=2147418112");
        if (mode == Mode::QueryOnly)
            execConstant("PRAGMA query_only=ON");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    // Statements are finalised by their owners first; close_v2 copes if not.
    sqlite3_close_v2(db_);
}

void SqliteConnection::execConstant(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw SqliteError(rc, msg);
    }
}

// The message is that of the latest call on this connection, so call this straight after the
// failure.
void SqliteConnection::fail(int code, const char* what) const
{
    std::string msg = what;
    msg += ": ";
    msg += sqlite3_errmsg(db_);
    throw SqliteError(code, msg);
}

} // namespace velnor::server
