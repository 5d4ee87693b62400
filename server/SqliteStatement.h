#pragma once

#include "SqliteConnection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velnor::server {

// A prepared statement, kept for the life of its connection. Values only ever
// reach SQL through bind(); no SQL text is built from input.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Resets the statement when it goes out of scope, so that a half-read
    // SELECT never keeps a WAL snapshot (or a lock) open.
    class Use {
    public:
        explicit Use(SqliteStatement& s) : s_(s) {}
        ~Use() { s_.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        Use& bind(int index, std::int64_t value);
        Use& bind(int index, std::string_view value);
        // True while there is a row to read; false when done.
        bool step();
        // Runs a statement that returns no rows.
        void run();
        std::int64_t int64(int column) const;
        std::string text(int column) const;

    private:
        SqliteStatement& s_;
    };

    Use use() { return Use(*this); }

private:
    void reset();

    SqliteConnection& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace velnor::server
