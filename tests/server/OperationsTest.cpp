// What operators use beside the game's paths: liveness and readiness, and the client's address
// taken from a reverse proxy's header only when the server is told to trust it.
#include "CountryLookup.h"
#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "ScoreRequest.h"
#include "TestBoard.h"
#include "tests/support/ThreadedHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using velnor::server::HttpFrontend;
using velnor::server::RequestHandler;

namespace {

class KnownAddresses : public velnor::server::CountryLookup {
public:
    std::string countryOf(const std::string& address) const override
    {
        return address == "203.0.113.5" ? "TR" : address == "2001:db8::7" ? "DE" : "";
    }
};

// A server on the test's board, trusting `peerHeader` ("" for none).
class Served {
public:
    explicit Served(const std::string& peerHeader)
    {
        HttpFrontend::Limits limits;
        limits.peerHeader = peerHeader;
        http.emplace(handler, nullptr, 2, limits);
        port = http->bind("127.0.0.1", 0);
        serving.emplace([this] { http->run(); }, [this] { return http->isRunning(); }, [this] { http->stop(); });
    }

    // The board's writer may still hold the last reference to a connection after its
    // answer went out: it goes (and with it that connection) before the front end does.
    ~Served()
    {
        serving.reset();
        board.reset();
    }

    // The country the player's row shows after a login that carried `headers`.
    std::string countryAfterLogin(const httplib::Headers& headers)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        auto login = c.Get("/giris?id=dev", headers);
        if (!login || login->status != 200)
            return "login failed";
        auto score = c.Get(scoreUrl("dev", ++puan, 1, 1).c_str());
        if (!score || score->status != 200)
            return "score failed";
        return nlohmann::json::parse(score->body).at(0).at("ulke");
    }

    int status(const std::string& path)
    {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get(path.c_str());
        return r ? r->status : -1;
    }

    testsupport::TempDir dir;
    std::unique_ptr<velnor::server::ScoreBoard> board = openTestBoard(dir);
    KnownAddresses countries;
    RequestHandler handler{*board, &countries};
    std::optional<HttpFrontend> http;
    int port = -1;
    int puan = 0;
    std::optional<testsupport::ServingThread> serving; // last: stops first
};

TEST(Operations, HealthAndReadinessAreAnsweredBesideTheGamesPaths)
{
    Served s("");
    EXPECT_EQ(s.status("/healthz"), 200);
    EXPECT_EQ(s.status("/readyz"), 200);
    EXPECT_EQ(s.status("/healthz/x"), 404);
}

TEST(Operations, AProxyHeaderIsOnlyTrustedWhenTheServerIsToldTo)
{
    {
        Served s("");
        EXPECT_EQ(s.countryAfterLogin({{"X-Real-IP", "203.0.113.5"}}), "") << "off by default";
    }
    Served s("X-Real-IP");
    struct Case {
        const char* value;
        const char* country;
    };
    // The stored country stays when an address has none, so the cases run from one to the next.
    const Case cases[] = {
        {"203.0.113.5", "TR"},
        {"not an address", "TR"},            // the peer (loopback, no country): kept
        {"2001:db8::7", "DE"},
        {"203.0.113.5, 127.0.0.1", "DE"},    // the last one is the proxy's: loopback, kept
        {"127.0.0.1 , 203.0.113.5 ", "TR"},  // what the client wrote first counts for nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.countryAfterLogin({{"X-Real-IP", c.value}}), c.country);
    }
    EXPECT_EQ(s.countryAfterLogin({{"X-Forwarded-For", "2001:db8::7"}}), "TR") << "another header is not trusted";
}

} // namespace
