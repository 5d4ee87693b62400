// Answers read by a web page's script from another origin: only pages the server is told of
// on its command line, never any page.
#include "HttpFrontend.h"
#include "ServedBoard.h"
#include "ServerOptions.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

using velnor::server::HttpFrontend;
using velnor::server::ServerOptions;

namespace {

// Parses a command line with one --allow-origin pair for each origin, after a fixed database and
// listen address. An empty result means that the line was refused, with the reason in error.
std::optional<ServerOptions> withOrigins(const std::vector<std::string>& origins, std::string& error)
{
    std::vector<std::string> args = {"--db", "x.db", "--listen", "127.0.0.1:0"};
    for (const std::string& o : origins) {
        args.push_back("--allow-origin");
        args.push_back(o);
    }
    return ServerOptions::parse(args, error);
}

TEST(CrossOrigin, TheCommandLineTakesOriginsAsBrowsersWriteThem)
{
    std::string error;
    EXPECT_TRUE(withOrigins({}, error)->allowedOrigins.empty()) << "none unless told";

    // Origins are stored in the form browsers send: scheme and host in lower case and the scheme's
    // default port dropped, 443 for https and 80 for http. Ports such as 8080 and 8443 stay, as do
    // the brackets of an IPv6 host.
    const auto o = withOrigins({"http://192.168.1.5:8080", "HTTPS://Example.ORG:443", "http://localhost:80",
                                "https://[::1]:8443"},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->allowedOrigins, (std::vector<std::string>{"http://192.168.1.5:8080", "https://example.org",
                                                           "http://localhost", "https://[::1]:8443"}));

    // Refused are wildcards, "null", a missing or foreign scheme, an empty host, anything after
    // the host and port (even a lone slash), a user name, and ports that are empty, 0 or above
    // 65535.
    for (const char* bad : {"*", "null", "", "example.org", "ftp://example.org", "http://", "http://example.org/",
                            "http://example.org/page", "http://user@example.org", "http://example.org:0",
                            "http://example.org:99999", "http://example.org:", "http://*.example.org"}) {
        // Cleared so that the message of the case before can't satisfy the check below.
        error.clear();
        EXPECT_FALSE(withOrigins({bad}, error)) << bad;
        EXPECT_NE(error.find("--allow-origin"), std::string::npos) << bad;
    }
}

// A server on a throwaway board that lets the pages of `origins` read its answers.
HttpFrontend::Limits allowing(std::vector<std::string> origins)
{
    HttpFrontend::Limits limits;
    limits.allowedOrigins = std::move(origins);
    return limits;
}

// A running server with the given list of origins. Each request opens a client of its own, so no
// connection is shared between cases, and the read timeout makes a server that never answers fail
// the test instead of hanging it.
class Served : public ServedBoard {
public:
    explicit Served(std::vector<std::string> origins) : ServedBoard(allowing(std::move(origins))) {}

    httplib::Result get(const httplib::Headers& headers)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        return c.Get("/", headers);
    }
    httplib::Result preflight(const httplib::Headers& headers)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        return c.Options("/yeniskor", headers);
    }
};

const char* kPage = "http://192.168.1.5:8080";

TEST(CrossOrigin, OnlyAListedOriginIsEchoed)
{
    // Two origins are listed because the header can carry only one: the answer must name the one
    // that asked, not the first or the whole list.
    Served s({kPage, "https://example.org"});
    struct Case {
        const char* origin; // nullptr: no Origin header
        const char* allowed;
    };
    // The near misses differ from a listed origin by port, by a trailing slash or by the case of
    // the scheme. The header is compared as it stands; only the command line is normalised. An
    // expected "" stands for an absent header, since get_header_value gives an empty string then.
    for (const Case& c : {Case{kPage, kPage}, Case{"https://example.org", "https://example.org"}, Case{nullptr, ""},
                          Case{"http://192.168.1.5:8081", ""}, Case{"http://192.168.1.5:8080/", ""},
                          Case{"null", ""}, Case{"HTTP://192.168.1.5:8080", ""}}) {
        httplib::Headers h;
        if (c.origin)
            h.emplace("Origin", c.origin);
        auto r = s.get(h);
        // The result is empty when no answer came, so this must stop the test before r is
        // dereferenced.
        ASSERT_TRUE(r) << (c.origin ? c.origin : "none");
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.allowed) << (c.origin ? c.origin : "none");
        // Expected even without an Origin or with one not listed: otherwise a cache could hand a
        // copy lacking the allow header to a listed page.
        EXPECT_EQ(r->get_header_value("Vary"), "Origin") << "caches keep answers apart by origin";
    }
    // An answer that refuses is readable by the page too, so that its script sees why.
    httplib::Client c("127.0.0.1", s.port);
    // Asked through a client of its own because Served::get fetches only "/".
    auto missing = c.Get("/nowhere", {{"Origin", kPage}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("Access-Control-Allow-Origin"), kPage);
}

TEST(CrossOrigin, APreflightIsAnsweredForListedOriginsAndTheMethodsServed)
{
    Served s({kPage});
    for (const char* method : {"GET", "HEAD"}) {
        auto r = s.preflight({{"Origin", kPage}, {"Access-Control-Request-Method", method}});
        ASSERT_TRUE(r) << method;
        EXPECT_EQ(r->status, 204) << method;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), kPage);
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET, HEAD");
        // Only the presence of a lifetime is checked, so its length can change without touching
        // this test.
        EXPECT_FALSE(r->get_header_value("Access-Control-Max-Age").empty());
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(r->has_header("Content-Length")) << "a 204 has none";
    }
    struct Case {
        const char* why;
        httplib::Headers headers;
    };
    // A preflight needs a listed origin, a served method and the request-method header together.
    // Each case lacks at least one of these and gets the 405 of an ordinary OPTIONS request.
    for (const Case& c : {Case{"another origin", {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "GET"}}},
                          Case{"a method not served", {{"Origin", kPage}, {"Access-Control-Request-Method", "POST"}}},
                          Case{"no preflight at all", {{"Origin", kPage}}}, Case{"no origin", {}}}) {
        auto r = s.preflight(c.headers);
        ASSERT_TRUE(r) << c.why;
        EXPECT_EQ(r->status, 405) << c.why;
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Methods")) << c.why;
        // Holds for the first and last cases, which don't come from the listed page. The two sent
        // with kPage are left out, as a listed page may read refusals too. The comparison is by
        // content, since the header value is a std::string.
        if (c.headers.find("Origin") == c.headers.end() || c.headers.find("Origin")->second != kPage) {
            EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << c.why;
        }
    }
}

// With an empty list the whole feature is off: even Vary is absent, and a well-formed preflight is
// refused like any other OPTIONS request.
TEST(CrossOrigin, WithoutAListNoAnswerChanges)
{
    Served s({});
    auto r = s.get({{"Origin", kPage}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
    EXPECT_FALSE(r->has_header("Vary"));
    auto p = s.preflight({{"Origin", kPage}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->status, 405);
    EXPECT_FALSE(p->has_header("Access-Control-Allow-Origin"));
}

} // namespace
