/*
 * Turns a decoded path and query into a status and body. The path picks one request method, which
 * reads and checks its parameters, then the token where the request changes a name or a score, and
 * only then calls the store. Helpers that dislike a parameter throw a Refusal, so the request
 * methods contain just the successful course. The outermost method turns refusals, storage errors
 * and other standard exceptions into plain-text replies.
 */
#include "RequestHandler.h"

#include "Answers.h"
#include "CountryLookup.h"
#include "ScoreStore.h"
#include "SqliteConnection.h"
#include "Token.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace velnor::server {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

Reply refuse(int status, const std::string& why)
{
    return Reply{status, kText, std::to_string(status) + " " + why + "\n"};
}

Reply json(std::string body)
{
    return Reply{200, kJson, std::move(body)};
}

// A refusal raised while reading the query; names the key, never echoes a value.
struct Refusal {
    int status;
    std::string why;
};

// The result refers into params and lives no longer than it. Repeated keys are refused because a
// multimap lookup would otherwise pick one of several values.
const std::string& single(const QueryParams& params, const char* key)
{
    const auto n = params.count(key);
    if (n == 0)
        throw Refusal{400, std::string("missing ") + key};
    if (n > 1)
        throw Refusal{400, std::string("repeated ") + key};
    return params.find(key)->second;
}

std::string deviceOf(const QueryParams& params)
{
    const std::string& id = single(params, "id");
    // The limit counts bytes, unlike the one for names, which counts code points.
    if (id.empty() || id.size() > RequestHandler::kMaxDeviceBytes || !isValidUtf8(id))
        throw Refusal{400, "bad id"};
    return id;
}

std::int32_t intOf(const QueryParams& params, const char* key)
{
    // Plain decimal with an optional minus sign, nothing around it.
    const std::string& text = single(params, key);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    // The end check refuses "12x", and from_chars itself refuses "+5", " 5" and values outside 32
    // bits such as 2147483648.
    if (text.empty() || ec != std::errc() || p != end)
        throw Refusal{400, std::string("bad ") + key};
    return value;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a two-byte letter counts once.
// This is meaningful only for valid UTF-8, so callers check that first.
std::size_t codePoints(const std::string& utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Called after the other parameters are checked: a malformed request gets 400 even if its token is
// wrong too.
void checkToken(const QueryParams& params, const std::string& expected)
{
    if (single(params, "token") != expected)
        throw Refusal{403, "bad token"};
}

} // namespace

Reply RequestHandler::handle(const std::string& path, const QueryParams& params, std::size_t targetBytes,
                            const std::string& peer) const
{
    // Checked before any parameter is looked at or the store is touched.
    if (targetBytes > kMaxTargetBytes)
        return refuse(413, "request too large");
    try {
        return route(path, params, peer);
    } catch (const Refusal& r) {
        // Refusal does not derive from std::exception, so the last handler would not catch it.
        return refuse(r.status, r.why);
    } catch (const SqliteError& e) {
        // Busy gets its own status, so a caller can tell a passing lock conflict from a real
        // storage failure.
        if (e.busy())
            return refuse(503, "busy");
        return refuse(500, "storage error");
    } catch (const std::exception&) {
        return refuse(500, "internal error");
    }
}

Reply RequestHandler::route(const std::string& path, const QueryParams& params, const std::string& peer) const
{
    // Paths must match exactly; "/giris/" ends in the 404.
    if (path == "/")
        return bestScores();
    if (path == "/giris")
        return login(params, peer);
    if (path == "/isimdegistir")
        return nameChange(params);
    if (path == "/yeniskor")
        return newScore(params);
    return refuse(404, "not found");
}

Reply RequestHandler::login(const QueryParams& params, const std::string& peer) const
{
    const std::string device = deviceOf(params);
    // The game logs in each time its menu opens, so the country follows the
    // player from there; the other requests leave it alone.
    const std::string country = countries_ && !peer.empty() ? countries_->countryOf(peer) : std::string();
    GirisCevap answer;
    // An empty country makes the store keep the one it has. This call also creates an unknown
    // player, so it precedes reading the board.
    answer.isim = store_.login(device, country);
    answer.enIyiler = store_.best(ScoreStore::kBoardRows);
    return json(toJson(answer));
}

Reply RequestHandler::bestScores() const
{
    return json(toJson(store_.best(ScoreStore::kBoardRows)));
}

Reply RequestHandler::nameChange(const QueryParams& params) const
{
    const std::string device = deviceOf(params);
    const std::string& name = single(params, "isim");
    if (name.empty())
        throw Refusal{400, "empty isim"};
    if (!isValidUtf8(name) || codePoints(name) > kMaxNameChars)
        throw Refusal{400, "bad isim"};
    // The token covers both the device and the new name, so one made for another name does not
    // match.
    checkToken(params, nameChangeToken(device, name));
    store_.rename(device, name);
    // The game ignores this body; it says what is now stored.
    return json(toJson(GirisCevap{name, {}}));
}

Reply RequestHandler::newScore(const QueryParams& params) const
{
    const std::string device = deviceOf(params);
    const std::int32_t puan = intOf(params, "puan");
    const std::int32_t sure = intOf(params, "sure");
    const std::int32_t seviye = intOf(params, "seviye");
    // The token is computed from the parsed numbers, so "007" is checked and stored as 7.
    checkToken(params, newScoreToken(device, puan, sure, seviye));
    return json(toJson(store_.submit(device, puan, sure, seviye, ScoreStore::kBoardRows)));
}

} // namespace velnor::server
