#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace velnor::server {

// Thrown for every failed SQLite call; carries the extended result code so
// callers can tell "database busy" from real faults.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    bool busy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

private:
    int code_;
};

// One SQLite connection, used by one thread at a time. Opened in WAL mode with
// synchronous=NORMAL: a killed process loses nothing that was committed, only a
// power cut can lose the last transactions.
class SqliteConnection {
public:
    enum class Mode { ReadWrite, QueryOnly };

    SqliteConnection(const std::string& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Only for constant SQL written in this program (schema, pragmas).
    void execConstant(const char* sql);

    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code, const char* what) const;

private:
    sqlite3* db_ = nullptr;
};

} // namespace velnor::server
