/*
 * Wraps a prepared statement that is bound, stepped and read through a Use, then reset for the
 * next one. Failures go through SqliteConnection::fail() and leave as exceptions, after which the
 * Use destructor still resets the statement.
 */
#include "SqliteStatement.h"

namespace velnor::server {

SqliteStatement::SqliteStatement(SqliteConnection& db, const char* sql) : db_(db)
{
    const int rc = sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc, "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

void SqliteStatement::reset()
{
    // The result is ignored because sqlite3_reset repeats the error of the last step, which step()
    // has already thrown. Clearing the bindings makes a parameter that the next use leaves unbound
    // NULL instead of an old value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

SqliteStatement::Use& SqliteStatement::Use::bind(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(s_.stmt_, index, value);
    if (rc != SQLITE_OK)
        s_.db_.fail(rc, "bind");
    return *this;
}

SqliteStatement::Use& SqliteStatement::Use::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    const int rc = sqlite3_bind_text64(s_.stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        s_.db_.fail(rc, "bind");
    return *this;
}

bool SqliteStatement::Use::step()
{
    const int rc = sqlite3_step(s_.stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    s_.db_.fail(rc, "step");
}

void SqliteStatement::Use::run()
{
    while (step()) {
    }
}

std::int64_t SqliteStatement::Use::int64(int column) const
{
    return sqlite3_column_int64(s_.stmt_, column);
}

std::string SqliteStatement::Use::text(int column) const
{
    // Text first, then bytes: the first call may convert the value to UTF-8, and the length must
    // be that of the converted text. SQL NULL gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_.stmt_, column));
    const int n = sqlite3_column_bytes(s_.stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

} // namespace velnor::server
