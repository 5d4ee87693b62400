#pragma once

#include "BoardStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace velnor::server {

// Thrown for every failed SQLite call; carries the extended result code so
// callers can tell "database busy" from real faults.
class SqliteError : public StoreError {
public:
    SqliteError(int code, const std::string& what) : StoreError(isBusy(code), what), code_(code) {}
    int code() const { return code_; }
    static bool isBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

private:
    int code_;
};

// One SQLite connection, used by one thread at a time, in WAL mode. Connections
// that write use synchronous=FULL, so that a committed batch survives a power
// cut as well as a kill; group commit pays for the sync.
class SqliteConnection {
public:
    enum class Mode { ReadWrite, QueryOnly };

    static constexpr int kDefaultBusyTimeoutMs = 5000;

    SqliteConnection(const std::string& path, Mode mode, int busyTimeoutMs = kDefaultBusyTimeoutMs);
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
