/*
 * Checks how a player's country is found from the address of the peer and how it then reaches the
 * score rows. The lookup is first tested alone, against the installed database and against an
 * empty folder. The request handler is then given a fake lookup, so that its test depends on no
 * real address data. That test runs logins and scores in a fixed order on one board, each step
 * relying on the country the steps before it left stored.
 */
#include "CountryLookup.h"
#include "GeoIpCountryLookup.h"
#include "RequestHandler.h"
#include "ScoreRequest.h"
#include "ScoreBoard.h"
#include "Token.h"
#include "TestBoard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

using testsupport::TempDir;
using velnor::server::CountryLookup;
using velnor::server::GeoIpCountryLookup;
using velnor::server::RequestHandler;
using velnor::server::ScoreBoard;

namespace {

// Debian's geoip-database, which the test command installs.
TEST(GeoIpCountryLookup, FindsCountriesOfNumericAddressesOnly)
{
    const GeoIpCountryLookup geo(GeoIpCountryLookup::kDebianDir);
    ASSERT_TRUE(geo.hasData());
    const struct {
        const char* address;
        const char* country;
    } cases[] = {
        {"8.8.8.8", "US"},
        {"::ffff:8.8.8.8", "US"}, // IPv4 peer on a dual-stack listener
        {"2001:4860:4860::8888", "US"},
        {"195.175.39.39", "TR"},
        {"212.58.244.22", "UK"}, // the flag table's code for GB
        {"127.0.0.1", ""},
        {"::1", ""},
        {"192.168.1.20", ""},
        {"", ""},
        {"dns.google", ""}, // never resolved
        {"8.8.8.8; DROP", ""},
    };
    // The address is added to the message because all the cases share this one line.
    for (const auto& c : cases)
        EXPECT_EQ(geo.countryOf(c.address), c.country) << c.address;
}

// An empty folder must still give a usable object: it says that it has no data and answers with
// the empty string, even for an address that the test above finds.
TEST(GeoIpCountryLookup, WithoutDataFindsNothing)
{
    TempDir empty;
    const GeoIpCountryLookup geo(empty.path());
    EXPECT_FALSE(geo.hasData());
    EXPECT_EQ(geo.countryOf("8.8.8.8"), "");
}

// Knows just the addresses put into byPeer, compared as exact text, and gives the empty string for
// others, as the real lookup does for an address it can't place.
class FakeCountries : public CountryLookup {
public:
    std::map<std::string, std::string> byPeer;
    std::string countryOf(const std::string& address) const override
    {
        // find and not operator[], which would insert the missing key and can't be called in a
        // const method.
        const auto it = byPeer.find(address);
        return it == byPeer.end() ? std::string() : it->second;
    }
};

TEST(RequestHandlerCountry, LoginSetsTheCountryThatRowsCarry)
{
    TempDir dir;
    auto board = openTestBoard(dir);
    ScoreBoard& store = *board;
    FakeCountries countries;
    countries.byPeer = {{"203.0.113.5", "TR"}, {"198.51.100.7", "DE"}};
    // The handler is given the address of countries, which is declared before it and so is
    // destroyed after it.
    const RequestHandler handler(store, &countries);

    // Sends a score from the given peer and reads the country in the first row of the answer. Only
    // "dev" plays in this test, so that row is theirs.
    auto ulkeAfterScore = [&](const std::string& peer) {
        const auto answer = handler.handle("/yeniskor", scoreQuery("dev", 10, 5, 1), 100, peer);
        const auto rows = nlohmann::json::parse(answer.body);
        return rows.at(0).at("ulke").get<std::string>();
    };

    ASSERT_EQ(handler.handle("/giris", {{"id", "dev"}}, 100, "203.0.113.5").status, 200);
    EXPECT_EQ(ulkeAfterScore("203.0.113.5"), "TR") << "first sight from a known place";

    // Somewhere unknown (loopback, a private network) keeps what is stored,
    // and only a login moves the player to a new country.
    handler.handle("/giris", {{"id", "dev"}}, 100, "127.0.0.1");
    // This score comes from the address mapped to DE, yet the row keeps TR: a score doesn't move
    // the player.
    EXPECT_EQ(ulkeAfterScore("198.51.100.7"), "TR");
    handler.handle("/giris", {{"id", "dev"}}, 100, "198.51.100.7");
    EXPECT_EQ(ulkeAfterScore("127.0.0.1"), "DE");

    // The plain list, asked for without a player or a peer, must carry the stored country too.
    const auto best = nlohmann::json::parse(handler.handle("/", {}, 1).body);
    EXPECT_EQ(best.at(0).at("ulke"), "DE");
}

} // namespace
