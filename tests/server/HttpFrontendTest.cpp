#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "ScoreRequest.h"
#include "ScoreBoard.h"
#include "Token.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using testsupport::TempDir;
using velnor::server::HttpFrontend;
using velnor::server::nameChangeToken;
using velnor::server::newScoreToken;
using velnor::server::RequestHandler;
using velnor::server::ScoreBoard;

namespace {

std::string loginUrl(const std::string& id)
{
    return "/giris?id=" + urlEscape(id);
}

std::string renameUrl(const std::string& id, const std::string& name)
{
    return "/isimdegistir?id=" + urlEscape(id) + "&isim=" + urlEscape(name) +
           "&token=" + urlEscape(nameChangeToken(id, name));
}

class HttpFrontendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = http.bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving.emplace([this] { http.run(); }, [this] { return http.isRunning(); }, [this] { http.stop(); });
        ASSERT_TRUE(http.isRunning());
    }

    void TearDown() override
    {
        serving.reset();
    }

    struct Answer {
        int status = 0;
        std::string body;
    };

    Answer get(const std::string& target)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(5, 0);
        auto res = c.Get(target.c_str());
        if (!res) {
            ADD_FAILURE() << "no answer for " << target << ": " << httplib::to_string(res.error());
            return {};
        }
        return {res->status, res->body};
    }

    nlohmann::json getJson(const std::string& target)
    {
        const Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target << " -> " << a.body;
        return a.status == 200 ? nlohmann::json::parse(a.body) : nlohmann::json();
    }

    std::vector<std::string> logLines()
    {
        std::lock_guard lock(logMutex);
        return lines;
    }

    TempDir dir;
    std::unique_ptr<ScoreBoard> board = velnor::server::openScoreBoard(dir / "scores.db");
    ScoreBoard& store = *board;
    RequestHandler handler{store};
    std::mutex logMutex;
    std::vector<std::string> lines;
    HttpFrontend http{handler,
                      [this](const std::string& l) {
                          std::lock_guard lock(logMutex);
                          lines.push_back(l);
                      },
                      4};
    int port = -1;
    std::optional<testsupport::ServingThread> serving;
};

TEST_F(HttpFrontendTest, TheFourRequestsOfTheGame)
{
    const std::string id = "6f1c-ÄÖ dev&id=1";
    const auto login = getJson(loginUrl(id));
    EXPECT_EQ(login["isim"], "Oyuncu1");
    EXPECT_EQ(login["enIyiler"], nlohmann::json::array());

    const auto rows = getJson(scoreUrl(id, 1500, 95, 4));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (nlohmann::json{{"sira", 1}, {"puan", 1500}, {"isim", "Oyuncu1"}, {"ulke", ""}}));

    EXPECT_EQ(get(renameUrl(id, "Deniz")).status, 200);
    const auto best = getJson("/");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0]["isim"], "Deniz");
    EXPECT_EQ(getJson(loginUrl(id))["enIyiler"], best);
}

TEST_F(HttpFrontendTest, NamesArriveExactlyAsTyped)
{
    const std::string names[] = {"a&b=c#d+e f", "çğıİöşü ÇĞIÖŞÜ", "  iki  boşluk ", "100% ?x=y", "Ali+Veli", "#"};
    int puan = 10;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string id = "dev-" + std::to_string(puan);
        ASSERT_EQ(get(renameUrl(id, name)).status, 200);
        EXPECT_EQ(getJson(loginUrl(id))["isim"], name);
        const auto rows = getJson(scoreUrl(id, puan, 1, 1));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back()["isim"], name) << "the newest, lowest score is last on the board";
        puan -= 1;
    }
}

TEST_F(HttpFrontendTest, RefusalsOverTheWire)
{
    ASSERT_EQ(getJson(scoreUrl("dev", 300, 40, 2)).size(), 1u);
    const std::string board = get("/").body;

    // Token of other numbers than those sent.
    std::string forged = scoreUrl("dev", 999, 40, 2);
    forged = forged.substr(0, forged.find("&token=")) + "&token=" + newScoreToken("dev", 300, 40, 2);
    EXPECT_EQ(get(forged).status, 403);
    EXPECT_EQ(get("/yeniskor?id=dev&puan=12abc&sure=1&seviye=1&token=x").status, 400);
    EXPECT_EQ(get(renameUrl("dev", std::string(33, 'n'))).status, 400);
    EXPECT_EQ(get(renameUrl("dev", std::string(2100, 'n'))).status, 413);
    EXPECT_EQ(get(renameUrl("dev", std::string(9000, 'n'))).status, 414) << "the HTTP library's own limit";
    EXPECT_EQ(get("/skorlar").status, 404);
    EXPECT_EQ(get("/").body, board) << "no refusal changed the board";
    EXPECT_EQ(getJson(loginUrl("dev"))["isim"], "Oyuncu1");

    httplib::Client c("127.0.0.1", port);
    auto post = c.Post("/yeniskor", "id=dev", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404) << "only GET is served";
}

TEST_F(HttpFrontendTest, LogHasOneLinePerRequestAndNoQuery)
{
    const std::string id = "secret-device-4711";
    const std::string token = newScoreToken(id, 5, 6, 7);
    // The logger runs after the answer is written, possibly after the next request has
    // been taken by another worker: wait for each line before the next request.
    auto logged = [this](std::size_t n) {
        for (int i = 0; i < 400 && logLines().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    getJson(loginUrl(id));
    logged(1);
    getJson(scoreUrl(id, 5, 6, 7));
    logged(2);
    get("/yok%0Aboyle 200 0.1ms");
    logged(3);
    getJson("/");
    logged(4);
    const auto log = logLines();
    ASSERT_EQ(log.size(), 4u);
    const std::regex shape(R"(GET \S+ \d{3} \d+\.\d\dms)");
    for (const std::string& line : log) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    EXPECT_EQ(log[0].rfind("GET /giris 200 ", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("GET /yeniskor 200 ", 0), 0u) << log[1];
    EXPECT_EQ(log[2].rfind("GET /yok?boyle?200?0.1ms 404 ", 0), 0u) << log[2];
    EXPECT_EQ(log[3].rfind("GET / 200 ", 0), 0u) << log[3];
}

} // namespace
