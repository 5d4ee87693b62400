#include "PgConnection.h"

#include <charconv>
#include <regex>

namespace velnor::server {

namespace {

// Lock waits, timeouts, conflicts, a database that is starting, stopping or
// full of connections, and a lost connection: the request may be tried again.
bool busyState(const std::string& state)
{
    static const char* const kBusy[] = {"55P03", "57014", "40001", "40P01", "53300", "57P01", "57P02", "57P03"};
    if (state.empty() || state.rfind("08", 0) == 0)
        return true;
    for (const char* s : kBusy)
        if (state == s)
            return true;
    return false;
}

} // namespace

void PgParams::add(std::string v, bool isNull, int format)
{
    values_.push_back(std::move(v));
    lengths_.push_back(isNull ? -1 : static_cast<int>(values_.back().size()));
    formats_.push_back(format);
    // The strings may have moved: point at them again.
    pointers_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        pointers_.push_back(lengths_[i] < 0 ? nullptr : values_[i].c_str());
}

PgParams& PgParams::bytes(std::string_view v)
{
    add(std::string(v), false, 1);
    return *this;
}

PgParams& PgParams::number(std::int64_t v)
{
    add(std::to_string(v), false, 0);
    return *this;
}

PgParams& PgParams::null()
{
    add(std::string(), true, 0);
    return *this;
}

std::string PgResult::text(int row, int col) const
{
    return std::string(PQgetvalue(r_.get(), row, col), static_cast<std::size_t>(PQgetlength(r_.get(), row, col)));
}

std::int64_t PgResult::int64(int row, int col) const
{
    const char* v = PQgetvalue(r_.get(), row, col);
    const int n = PQgetlength(r_.get(), row, col);
    std::int64_t out = 0;
    const auto [p, ec] = std::from_chars(v, v + n, out);
    if (ec != std::errc() || p != v + n)
        throw PgError(false, "", "not an integer in a result");
    return out;
}

std::string redactedConnectionString(const std::string& conninfo)
{
    // URI form: scheme://user:password@host...; key=value form: password=...
    static const std::regex uriPassword(R"(^([a-zA-Z][a-zA-Z0-9+.-]*://[^:@/?#]*):[^@/?#]*@)");
    static const std::regex queryPassword(R"(([?&]password=)[^&]*)", std::regex::icase);
    static const std::regex keyPassword(R"((^|\s)(password\s*=\s*)('(\\.|[^'])*'|\S*))", std::regex::icase);
    std::string out = std::regex_replace(conninfo, uriPassword, "$1:***@");
    out = std::regex_replace(out, queryPassword, "$1***");
    return std::regex_replace(out, keyPassword, "$1$2***");
}

PgConnection::PgConnection(const std::string& conninfo)
{
    // Defaults first: what the connection string says overrides them. The
    // encoding comes last, so that every text is UTF-8 whatever it says.
    const char* keys[] = {"connect_timeout", "application_name", "keepalives_idle", "dbname", "client_encoding", nullptr};
    const char* values[] = {"3", "velnor-server", "30", conninfo.c_str(), "UTF8", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // libpq's message names the host and the user, never the password.
        std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        PQfinish(conn_);
        conn_ = nullptr;
        throw PgError(true, "", "cannot connect to the database: " + why);
    }
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

bool PgConnection::ok(const PGresult* r)
{
    const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_PIPELINE_SYNC;
}

void PgConnection::fail(const PGresult* r, const std::string& what) const
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlstate = state ? state : "";
    std::string why = r && PQresultErrorMessage(r)[0] ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
        why.pop_back();
    throw PgError(busyState(sqlstate) || broken(), sqlstate, what + ": " + why);
}

void PgConnection::prepare(const char* name, const char* sql)
{
    PgResult r(PQprepare(conn_, name, sql, 0, nullptr));
    if (!ok(r.get()))
        fail(r.get(), std::string("cannot prepare ") + name);
}

PgResult PgConnection::execConstant(const char* sql)
{
    PgResult r(PQexec(conn_, sql));
    if (!ok(r.get()))
        fail(r.get(), "statement failed");
    return r;
}

PgResult PgConnection::execPrepared(const char* name, const PgParams& p)
{
    PgResult r(PQexecPrepared(conn_, name, p.size(), p.values(), p.lengths(), p.formats(), 0));
    if (!ok(r.get()))
        fail(r.get(), name);
    return r;
}

} // namespace velnor::server
