// What operators use beside the game's paths: liveness and readiness, and the client's address
// taken from a reverse proxy's header only when the server is told to trust it.
#include "CountryLookup.h"
#include "HttpFrontend.h"
#include "ScoreRequest.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

using velnor::server::HttpFrontend;

namespace {

class KnownAddresses : public velnor::server::CountryLookup {
public:
    std::string countryOf(const std::string& address) const override
    {
        return address == "203.0.113.5" ? "TR" : address == "2001:db8::7" ? "DE" : "";
    }
};

const KnownAddresses knownAddresses;

HttpFrontend::Limits trusting(const std::string& peerHeader)
{
    HttpFrontend::Limits limits;
    limits.peerHeader = peerHeader;
    return limits;
}

// A server on the test's board, trusting `peerHeader` ("" for none).
class Served : public ServedBoard {
public:
    explicit Served(const std::string& peerHeader) : ServedBoard(trusting(peerHeader), &knownAddresses) {}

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

    int puan = 0;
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
