#include "RequestHandler.h"
#include "Answers.h"
#include "ScoreRequest.h"
#include "ScoreBoard.h"
#include "Token.h"
#include "TestBoard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using testsupport::TempDir;
using velnor::server::md5Hex;
using velnor::server::nameChangeToken;
using velnor::server::newScoreToken;
using velnor::server::QueryParams;
using velnor::server::Reply;
using velnor::server::RequestHandler;
using velnor::server::ScoreBoard;
using velnor::server::toJson;

namespace {

TEST(Token, MatchesTheGamesDigest)
{
    // Device abc, score 100, time 60, level 2: the game hashes "abc162".
    EXPECT_EQ(md5Hex("abc162"), "834dcfa5c9f439ffa0612b4029ca28ae");
    // The three numbers are added before hashing: 100 + 60 + 2 = 162, appended to the device id.
    EXPECT_EQ(newScoreToken("abc", 100, 60, 2), "834dcfa5c9f439ffa0612b4029ca28ae");
    // A name is appended to the id in the same way, so the name "162" gives the same digest as
    // that score.
    EXPECT_EQ(nameChangeToken("abc", "162"), "834dcfa5c9f439ffa0612b4029ca28ae");
    EXPECT_EQ(nameChangeToken("abc", ""), md5Hex("abc"));
}

TEST(Token, ScoreSumWrapsAtThirtyTwoBits)
{
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // 2147483647 + 1 is one past the largest 32-bit value and wraps to the smallest, -2147483648.
    EXPECT_EQ(newScoreToken("d", kMax, 1, 0), md5Hex("d-2147483648"));
    // Twice 2147483647 plus 2 is 4294967296, exactly 2 to the power 32, which wraps to 0.
    EXPECT_EQ(newScoreToken("d", kMax, kMax, 2), md5Hex("d0"));
    EXPECT_EQ(newScoreToken("d", -5, 2, -1), md5Hex("d-4"));
}

class RequestHandlerTest : public ::testing::Test {
protected:
    // targetBytes is the request length the handler is told, not one measured from params, so a
    // test can reach the size limit without building a long request.
    Reply get(const std::string& path, const QueryParams& params = {}, std::size_t targetBytes = 100)
    {
        return handler.handle(path, params, targetBytes);
    }

    // The token always matches the id and name given, so a refusal of such a request is due to the
    // values themselves.
    static QueryParams rename(const std::string& id, const std::string& name)
    {
        return {{"id", id}, {"isim", name}, {"token", nameChangeToken(id, name)}};
    }

    TempDir dir;
    std::unique_ptr<ScoreBoard> board = openTestBoard(dir);
    ScoreBoard& store = *board;
    RequestHandler handler{store};
};

// Every row must carry the four keys the game reads, in record order; the requesting
// device's own row adds one more, "sen": true, after them.
void expectSkorRows(const nlohmann::ordered_json& rows)
{
    ASSERT_TRUE(rows.is_array());
    for (const auto& row : rows) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : row.items())
            keys.push_back(k);
        if (row.contains("sen")) {
            EXPECT_EQ(row["sen"], true);
            keys.pop_back();
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"sira", "puan", "isim", "ulke"}));
        EXPECT_TRUE(row["sira"].is_number_integer());
        EXPECT_TRUE(row["puan"].is_number_integer());
        EXPECT_TRUE(row["isim"].is_string());
        EXPECT_TRUE(row["ulke"].is_string());
    }
}

// The rows without the mark of the player's own.
nlohmann::ordered_json unmarked(nlohmann::ordered_json rows)
{
    for (auto& row : rows)
        row.erase("sen");
    return rows;
}

// Which rows carry the mark, by position.
std::vector<std::size_t> marked(const std::string& body)
{
    std::vector<std::size_t> out;
    const auto rows = nlohmann::ordered_json::parse(body);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].contains("sen"))
            out.push_back(i);
    return out;
}

TEST_F(RequestHandlerTest, AnswersHaveTheShapesTheGameReads)
{
    const Reply s = get("/yeniskor", scoreQuery("dev", 120, 75, 3));
    ASSERT_EQ(s.status, 200) << s.body;
    EXPECT_EQ(s.contentType, "application/json; charset=utf-8");
    const auto rows = nlohmann::ordered_json::parse(s.body);
    expectSkorRows(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["sira"], 1);
    EXPECT_EQ(rows[0]["puan"], 120);
    EXPECT_EQ(rows[0]["ulke"], "");

    const Reply l = get("/giris", {{"id", "dev"}});
    ASSERT_EQ(l.status, 200);
    const auto login = nlohmann::ordered_json::parse(l.body);
    ASSERT_TRUE(login.is_object());
    EXPECT_EQ(login.size(), 2u);
    EXPECT_EQ(login["isim"], rows[0]["isim"]);
    expectSkorRows(login["enIyiler"]);
    EXPECT_EQ(login["enIyiler"], unmarked(rows));

    const Reply b = get("/");
    ASSERT_EQ(b.status, 200);
    EXPECT_EQ(nlohmann::ordered_json::parse(b.body), unmarked(rows));
}

TEST_F(RequestHandlerTest, OnlyTheRequestingDevicesOwnRowIsMarked)
{
    // Two players of the same name and score: only the device that asks is marked, and
    // only when its row is among those sent.
    for (const char* id : {"ilk", "ikinci"}) {
        ASSERT_EQ(get("/isimdegistir", rename(id, "Eş")).status, 200);
        ASSERT_EQ(get("/yeniskor", scoreQuery(id, 500, 60, 1)).status, 200);
    }
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(get("/yeniskor", scoreQuery("iyi-" + std::to_string(i), 1000 + i, 60, 1)).status, 200);
    ASSERT_EQ(get("/yeniskor", scoreQuery("tepe", 5000, 60, 1)).status, 200);

    struct Case {
        const char* what;
        std::string path;
        QueryParams params;
        std::vector<std::size_t> marked;
    };
    const std::vector<std::size_t> none;
    const Case cases[] = {
        // The second of the pair is last on the board (rank 23): 15 rows ahead of it, the
        // first of the pair (same name, same score) right before it.
        {"new score, the second of the pair", "/yeniskor", scoreQuery("ikinci", 400, 60, 1), {15}},
        {"best scores, the leader", "/", {{"id", "tepe"}}, {0}},
        {"best scores, one of the pair below the first 16", "/", {{"id", "ilk"}}, none},
        {"best scores, a device with no score", "/", {{"id", "yeni"}}, none},
        {"best scores, no device", "/", {}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = get(c.path, c.params);
        ASSERT_EQ(r.status, 200) << r.body;
        expectSkorRows(nlohmann::ordered_json::parse(r.body));
        EXPECT_EQ(marked(r.body), c.marked) << r.body;
    }
    // The device's mark changes nothing else: the same rows as without it.
    EXPECT_EQ(unmarked(nlohmann::ordered_json::parse(get("/", {{"id", "tepe"}}).body)),
              nlohmann::ordered_json::parse(get("/").body));
    EXPECT_EQ(get("/", {{"id", ""}}).status, 400) << "an empty device is refused as on every path";
}

TEST_F(RequestHandlerTest, EmptyBoardIsAnEmptyArray)
{
    const Reply b = get("/");
    ASSERT_EQ(b.status, 200);
    EXPECT_EQ(b.body, "[]");
}

// Best scores are asked for far more often than the board changes, so their answer is
// kept between changes: each change shows in the next answer all the same.
TEST_F(RequestHandlerTest, BestScoresFollowEveryChangeOfTheBoard)
{
    const std::function<void()> changes[] = {
        [] {},
        [this] { ASSERT_EQ(get("/yeniskor", scoreQuery("a", 100, 60, 1)).status, 200); },
        [this] { ASSERT_EQ(get("/yeniskor", scoreQuery("b", 300, 60, 1)).status, 200); },
        [this] { ASSERT_EQ(get("/isimdegistir", rename("a", "Ayşe")).status, 200); },
        [this] { ASSERT_EQ(get("/yeniskor", scoreQuery("a", 500, 60, 1)).status, 200); },
        [this] { ASSERT_EQ(get("/yeniskor", scoreQuery("a", 200, 60, 1)).status, 200); }, // not a best
    };
    std::vector<std::string> answers;
    for (const auto& change : changes) {
        change();
        const Reply r = get("/");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(nlohmann::ordered_json::parse(r.body), nlohmann::ordered_json::parse(toJson(store.best())));
        EXPECT_EQ(get("/").body, r.body) << "asked again, unchanged";
        answers.push_back(r.body);
    }
    EXPECT_EQ(answers.front(), "[]");
    EXPECT_NE(answers[3].find("\"Ayşe\""), std::string::npos) << answers[3];
    EXPECT_EQ(answers[5], answers[4]) << "a game that is not a best changes no row";
}

TEST_F(RequestHandlerTest, ValuesAtTheLimitsAreAccepted)
{
    std::string name;
    for (int i = 0; i < 32; ++i)
        name += "ğ"; // 32 letters, 64 bytes
    EXPECT_EQ(get("/isimdegistir", rename("dev", name)).status, 200);
    EXPECT_EQ(store.login("dev"), name);

    // The limit is inclusive: this length passes, and one byte more is a bad request in a later
    // test.
    const std::string longId(RequestHandler::kMaxDeviceBytes, 'x');
    EXPECT_EQ(get("/giris", {{"id", longId}}).status, 200);
    // Negative values and a sum that wraps are what the game may send.
    EXPECT_EQ(get("/yeniskor", scoreQuery("dev", std::numeric_limits<std::int32_t>::max(), 1, 0)).status, 200);
    // All three numbers are negative, and so is their sum of -10 in the token.
    EXPECT_EQ(get("/yeniskor", scoreQuery("neg", -7, -1, -2)).status, 200);
    EXPECT_EQ(get("/", {}, RequestHandler::kMaxTargetBytes).status, 200);
}

TEST_F(RequestHandlerTest, WrongTokensAreRefusedAndChangeNothing)
{
    ASSERT_EQ(get("/yeniskor", scoreQuery("dev", 50, 10, 1)).status, 200);
    ASSERT_EQ(get("/isimdegistir", rename("dev", "Ayşe")).status, 200);
    // Kept as raw text, so the comparison at the end notices any change in score, name or order.
    const std::string boardBefore = get("/").body;

    struct Case {
        const char* what;
        std::string path;
        QueryParams params;
    };
    auto forged = scoreQuery("dev", 900, 10, 1);
    // The sent numbers add up to 911, but this token is made from level 2 and so from 912.
    forged.find("token")->second = newScoreToken("dev", 900, 10, 2);
    auto otherDevice = scoreQuery("dev", 900, 10, 1);
    otherDevice.find("token")->second = newScoreToken("other", 900, 10, 1);
    // The right digest with its letters in upper case: the comparison must be exact, not merely
    // equal as hex.
    auto upper = scoreQuery("dev", 900, 10, 1);
    for (char& c : upper.find("token")->second)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto badName = rename("dev", "Mallory");
    badName.find("token")->second = nameChangeToken("dev", "Ayşe");
    auto emptyToken = rename("dev", "Mallory");
    emptyToken.find("token")->second = "";

    const Case cases[] = {{"token of other numbers", "/yeniskor", forged},
                          {"token of another device", "/yeniskor", otherDevice},
                          {"upper-case hex", "/yeniskor", upper},
                          {"token of the old name", "/isimdegistir", badName},
                          {"empty token", "/isimdegistir", emptyToken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = get(c.path, c.params);
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
        EXPECT_FALSE(nlohmann::json::accept(r.body)) << "an error body must never read as an answer";
    }
    // An accepted score of 900 would have shown up here in place of dev's 50.
    EXPECT_EQ(get("/").body, boardBefore);
    EXPECT_EQ(store.login("dev"), "Ayşe");
}

TEST_F(RequestHandlerTest, MissingOrMalformedValuesAreBadRequests)
{
    struct Case {
        const char* what;
        std::string path;
        QueryParams params;
    };
    std::vector<Case> cases = {
        {"login without id", "/giris", {}},
        {"empty id", "/giris", {{"id", ""}}},
        {"id too long", "/giris", {{"id", std::string(RequestHandler::kMaxDeviceBytes + 1, 'x')}}},
        {"id twice", "/giris", {{"id", "a"}, {"id", "b"}}},
        {"id twice with one value", "/giris", {{"id", "a"}, {"id", "a"}}},
        {"a key the request does not know, twice", "/giris", {{"id", "a"}, {"x", "1"}, {"x", "1"}}},
        {"id not UTF-8", "/giris", {{"id", "a\xff"}}},
        {"name change without isim", "/isimdegistir", {{"id", "dev"}, {"token", md5Hex("dev")}}},
        {"empty isim", "/isimdegistir", rename("dev", "")},
        {"isim of 33 letters", "/isimdegistir", rename("dev", std::string(33, 'a'))},
        {"isim not UTF-8", "/isimdegistir", rename("dev", "Ali\xc3")},
        {"isim overlong UTF-8", "/isimdegistir", rename("dev", "\xc0\xaf")},
        {"isim a UTF-16 surrogate", "/isimdegistir", rename("dev", "\xed\xa0\x80")},
        {"isim with NUL", "/isimdegistir", rename("dev", std::string("a\0b", 3))},
        {"isim with a tab", "/isimdegistir", rename("dev", "a\tb")},
        {"isim with a line feed", "/isimdegistir", rename("dev", "a\nb")},
        {"isim with U+001F", "/isimdegistir", rename("dev", "a\x1f")},
        {"isim with DEL", "/isimdegistir", rename("dev", "a\x7f")},
        {"isim with U+0080", "/isimdegistir", rename("dev", "\xc2\x80")},
        {"isim with U+009F", "/isimdegistir", rename("dev", "Ali\xc2\x9f")},
        {"name change without token", "/isimdegistir", {{"id", "dev"}, {"isim", "x"}}},
        {"new score without token", "/yeniskor", {{"id", "dev"}, {"puan", "1"}, {"sure", "1"}, {"seviye", "1"}}},
    };
    // Each bad number comes with the token the game would compute from its
    // text (where that is a number at all), so only the value is at fault.
    const char* badNumbers[] = {"", "abc", "1.5", "+5", " 5", "5 ", "0x10", "2147483648", "-2147483649", "1e3", "--1"};
    for (const char* key : {"puan", "sure", "seviye"}) {
        for (const char* bad : badNumbers) {
            auto p = scoreQuery("dev", 1, 1, 1);
            p.find(key)->second = bad;
            cases.push_back({key, "/yeniskor", p});
        }
        auto missing = scoreQuery("dev", 1, 1, 1);
        missing.erase(key);
        cases.push_back({key, "/yeniskor", missing});
        auto twice = scoreQuery("dev", 1, 1, 1);
        twice.insert({key, "1"});
        cases.push_back({key, "/yeniskor", twice});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.path);
        const Reply r = get(c.path, c.params);
        EXPECT_EQ(r.status, 400) << r.body;
    }
    EXPECT_EQ(get("/").body, "[]");
    EXPECT_EQ(store.login("dev"), "Oyuncu1") << "nothing was renamed";
}

TEST(RequestParser, TargetsDecodeAsTheGameEncodesThem)
{
    using velnor::server::splitTarget;
    struct Case {
        const char* target;
        std::string path;
        QueryParams params;
    };
    const Case cases[] = {
        {"/", "/", {}},
        {"/?", "/", {}},
        {"/giris?id=a%20b+c", "/giris", {{"id", "a b c"}}},
        {"/x%2Fy+z", "/x/y+z", {}},
        {"/isimdegistir?isim=a%3Db=c&id=%C5%9F", "/isimdegistir", {{"isim", "a=b=c"}, {"id", "\xc5\x9f"}}},
        {"/giris?id=%41%62&&flag", "/giris", {{"id", "Ab"}, {"flag", ""}}},
        {"/giris?id=a&id=a&=x", "/giris", {{"id", "a"}, {"id", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string path;
        QueryParams params;
        EXPECT_TRUE(splitTarget(c.target, path, params));
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(params, c.params);
    }
    // A "%" without two hex digits after it is not an escape the game would send.
    for (const char* target : {"/giris?id=%", "/giris?id=%G1", "/giris?id=%2", "/giris?id=a%2", "/giris?i%d=a",
                               "/gir%zzis?id=a", "/%"}) {
        SCOPED_TRACE(target);
        std::string path;
        QueryParams params;
        EXPECT_FALSE(splitTarget(target, path, params));
        const auto r = velnor::server::parseTarget(target);
        EXPECT_EQ(r.kind, velnor::server::ParsedRequest::Kind::Refused);
        EXPECT_EQ(r.status, 400);
    }
    EXPECT_EQ(velnor::server::parseTarget("/giris?id=a&id=a").status, 400);
    EXPECT_EQ(velnor::server::parseTarget("/giris?id=a").kind, velnor::server::ParsedRequest::Kind::Login);
    EXPECT_EQ(velnor::server::parseTarget("/isimdegistir?id=a&isim=%C2%A0&token=" +
                                          nameChangeToken("a", "\xc2\xa0"))
                  .kind,
              velnor::server::ParsedRequest::Kind::Rename)
        << "U+00A0 is a space, not a control character";
}

TEST_F(RequestHandlerTest, OversizedRequestsAndUnknownPathsAreRefused)
{
    // Path and id are valid, so only the length, one byte over the limit, can cause the 413.
    EXPECT_EQ(get("/giris", {{"id", "dev"}}, RequestHandler::kMaxTargetBytes + 1).status, 413);
    // Paths must match exactly: a trailing slash, another letter case or an added suffix makes
    // them unknown, even with a valid id.
    for (const char* path : {"", "/giris/", "/Giris", "/yeniskor/x", "/favicon.ico", "//", "/isimdegistir.php"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path, {{"id", "dev"}}).status, 404);
    }
}

} // namespace
