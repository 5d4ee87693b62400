#pragma once

#include "BoardStore.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velnor::server {

// A failed PostgreSQL call, with its SQLSTATE ("" when the connection itself failed).
class PgError : public StoreError {
public:
    PgError(bool busy, std::string sqlstate, const std::string& what)
        : StoreError(busy, what), sqlstate_(std::move(sqlstate))
    {
    }
    const std::string& sqlstate() const { return sqlstate_; }

private:
    std::string sqlstate_;
};

// The parameters of one statement. Text and bytes go in binary format (their
// exact bytes, whatever they hold), numbers as decimal text.
class PgParams {
public:
    PgParams& bytes(std::string_view v);
    PgParams& text(std::string_view v) { return bytes(v); }
    PgParams& number(std::int64_t v);
    PgParams& null();

    int size() const { return static_cast<int>(values_.size()); }
    const char* const* values() const { return pointers_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    void add(std::string v, bool isNull, int format);
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_, formats_;
};

// One result, text format.
class PgResult {
public:
    explicit PgResult(PGresult* r = nullptr) : r_(r, &PQclear) {}
    int rows() const { return r_ ? PQntuples(r_.get()) : 0; }
    bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    std::string text(int row, int col) const;
    std::int64_t int64(int row, int col) const;
    PGresult* get() const { return r_.get(); }

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> r_;
};

// The connection string as it may be shown: a password in it (user:password@
// or password=) is replaced by "***".
std::string redactedConnectionString(const std::string& conninfo);

// One connection, used by one thread at a time. Opening it is bounded
// (connect_timeout), every text is UTF-8. A connection that broke stays
// broken(): its owner drops it and opens another.
class PgConnection {
public:
    // Throws a busy PgError when the database can't be reached.
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* handle() const { return conn_; }
    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

    void prepare(const char* name, const char* sql);
    // Only for constant SQL written in this program.
    PgResult execConstant(const char* sql);
    PgResult execPrepared(const char* name, const PgParams& params);

    // The error of a failed result (or of the connection, for a null one).
    [[noreturn]] void fail(const PGresult* result, const std::string& what) const;
    // Whether a result is what a statement should give.
    static bool ok(const PGresult* result);

private:
    PGconn* conn_ = nullptr;
};

} // namespace velnor::server
