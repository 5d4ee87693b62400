#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "ScoreRequest.h"
#include "ScoreBoard.h"
#include "Token.h"
#include "TestBoard.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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
        // Port 0 lets the system choose a free port, so runs side by side do not collide. Binding
        // comes before the serving thread starts because the clients need the chosen number.
        port = http.bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving.emplace([this] { http.run(); }, [this] { return http.isRunning(); }, [this] { http.stop(); });
        ASSERT_TRUE(http.isRunning());
    }

    void TearDown() override
    {
        serving.reset();
        // The board's writer may still hold the last reference to a connection
        // after its answer went out: it goes before the front end does.
        board.reset();
    }

    struct Answer {
        int status = 0;
        std::string body;
    };

    Answer get(const std::string& target)
    {
        // A new client for each call keeps requests independent of an earlier connection. The
        // timeouts turn a hung server into a failed test instead of a stalled run.
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(2, 0);
        c.set_read_timeout(5, 0);
        auto res = c.Get(target.c_str());
        if (!res) {
            // ASSERT macros cannot be used in a function that returns a value, so this records the
            // failure and returns status 0, which no caller expects.
            ADD_FAILURE() << "no answer for " << target << ": " << httplib::to_string(res.error());
            return {};
        }
        return {res->status, res->body};
    }

    nlohmann::json getJson(const std::string& target)
    {
        const Answer a = get(target);
        EXPECT_EQ(a.status, 200) << target << " -> " << a.body;
        // An error body is plain text and would make the parser throw, so any status but 200
        // yields a null value, whose size is 0.
        return a.status == 200 ? nlohmann::json::parse(a.body) : nlohmann::json();
    }

    std::vector<std::string> logLines()
    {
        // Returns a copy taken under the lock, since a server thread may be appending at the same
        // moment.
        std::lock_guard lock(logMutex);
        return lines;
    }

    TempDir dir;
    std::unique_ptr<ScoreBoard> board = openTestBoard(dir);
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
    EXPECT_EQ(rows[0], (nlohmann::json{{"sira", 1}, {"puan", 1500}, {"isim", "Oyuncu1"}, {"ulke", ""}, {"sen", true}}));

    EXPECT_EQ(get(renameUrl(id, "Deniz")).status, 200);
    const auto best = getJson("/");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0]["isim"], "Deniz");
    EXPECT_EQ(getJson(loginUrl(id))["enIyiler"], best);
}

TEST_F(HttpFrontendTest, NamesArriveExactlyAsTyped)
{
    const std::string names[] = {"a&b=c#d+e f", "çğıİöşü ÇĞIÖŞÜ", "  iki  boşluk ", "100% ?x=y", "Ali+Veli", "#"};
    // Counts down from 10, so each name gets its own device (dev-10, dev-9 and so on) and a score
    // below all earlier ones, which puts its row last.
    int puan = 10;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string id = "dev-" + std::to_string(puan);
        // The rename is the first request from this device, so it must work without an earlier
        // login.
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
    EXPECT_EQ(get("/giris?id=%G1").status, 400) << "a bad percent escape";
    EXPECT_EQ(get("/").body, board) << "no refusal changed the board";
    EXPECT_EQ(getJson(loginUrl("dev"))["isim"], "Oyuncu1");

    httplib::Client c("127.0.0.1", port);
    auto post = c.Post("/yeniskor", "id=dev", "application/x-www-form-urlencoded");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405) << "only GET and HEAD are served";
}

// Raw sockets, for what an HTTP client library would not send.
class Socket {
public:
    explicit Socket(int port, const char* from = "127.0.0.1") : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) const
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until the peer closes, `enough` holds or the time is up.
    std::string read(std::chrono::milliseconds limit, const std::function<bool(const std::string&)>& enough = {}) const
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (enough && enough(got))
                return got;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return got;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closedByPeer_ = true;
                return got;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    bool closedByPeer() const { return closedByPeer_; }

private:
    int fd_;
    bool connected_ = false;
    mutable bool closedByPeer_ = false;
};

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(HttpFrontendTest, PipelinedRequestsAreAllAnsweredInOrder)
{
    Socket s(port);
    ASSERT_TRUE(s.connected());
    std::string requests;
    for (int i = 0; i < 10; ++i)
        requests += "GET " + loginUrl("p" + std::to_string(i)) + " HTTP/1.1\r\nHost: a\r\n" +
                    (i == 9 ? "Connection: close\r\n" : "") + "\r\n";
    ASSERT_TRUE(s.send(requests));
    const std::string answers = s.read(std::chrono::seconds(10));
    EXPECT_EQ(count(answers, "HTTP/1.1 200 OK\r\n"), 10u) << answers;
    // Each login made the next player, so their names give the order of the answers.
    std::size_t last = 0;
    for (int i = 1; i <= 10; ++i) {
        const auto at = answers.find("{\"isim\":\"Oyuncu" + std::to_string(i) + "\"");
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_GT(at, last) << i;
        last = at;
    }
}

TEST_F(HttpFrontendTest, OtherMethodsAre405AtOnceAndHeadHasNoBody)
{
    const std::string heads[] = {
        "BREW / HTTP/1.1\r\nHost: a\r\n\r\n",
        "DELETE /giris?id=a HTTP/1.1\r\nHost: a\r\n\r\n",
        // The body never comes, and is not waited for.
        "POST /yeniskor HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\n",
        "POST /yeniskor HTTP/1.1\r\nHost: a\r\nContent-Length: 5000000\r\n\r\n", // past the body limit
        "PUT / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n",
    };
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        Socket s(port);
        ASSERT_TRUE(s.send(head));
        const std::string answer = s.read(std::chrono::seconds(2), [](const std::string& got) {
            return got.find("\r\n\r\n") != std::string::npos;
        });
        EXPECT_EQ(answer.rfind("HTTP/1.1 405 ", 0), 0u) << answer;
        EXPECT_NE(answer.find("Allow: GET, HEAD\r\n"), std::string::npos) << answer;
    }
    Socket s(port);
    ASSERT_TRUE(s.send("HEAD / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
    const std::string answer = s.read(std::chrono::seconds(2));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Length: 2\r\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "") << "no body after HEAD";
}

// Each connection takes a descriptor on both ends, so these tests need more than a login shell's 1,024.
void allowManyDescriptors()
{
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
}

template <class Pred>
bool eventually(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(HttpFrontendTest, ConnectionsPastTheCapsAreRefusedAtOnce)
{
    HttpFrontend::Limits limits;
    limits.maxConnections = 3;
    limits.maxPerPeer = 2;
    HttpFrontend capped(handler, {}, 2, limits);
    const int cport = capped.bind("127.0.0.1", 0);
    ASSERT_GT(cport, 0);
    testsupport::ServingThread serving([&] { capped.run(); }, [&] { return capped.isRunning(); }, [&] { capped.stop(); });

    auto a1 = std::make_unique<Socket>(cport, "127.0.0.1");
    Socket a2(cport, "127.0.0.1");
    ASSERT_TRUE(eventually([&] { return capped.openConnections() == 2; }));
    // Told to come back, then closed: not a reset, which a client retries at once.
    const auto expectRefused = [](Socket& s, const char* what) {
        ASSERT_TRUE(s.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        const std::string answer = s.read(std::chrono::seconds(5));
        EXPECT_EQ(answer.rfind("HTTP/1.1 503 ", 0), 0u) << what << ": " << answer;
        EXPECT_NE(answer.find("Retry-After: 1\r\n"), std::string::npos) << what << ": " << answer;
        EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << what << ": " << answer;
        EXPECT_TRUE(s.closedByPeer()) << what;
    };
    Socket a3(cport, "127.0.0.1");
    expectRefused(a3, "a third from one address");

    Socket b1(cport, "127.0.0.2");
    ASSERT_TRUE(eventually([&] { return capped.openConnections() == 3; }));
    Socket c1(cport, "127.0.0.3");
    expectRefused(c1, "a fourth in all");

    a1.reset();
    ASSERT_TRUE(eventually([&] { return capped.openConnections() == 2; }));
    Socket again(cport, "127.0.0.1");
    ASSERT_TRUE(again.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
    const std::string answer = again.read(std::chrono::seconds(2), [](const std::string& got) {
        return got.find("[]") != std::string::npos;
    });
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "room again once one closed";
}

// The deadline is for the whole head: a byte now and then does not renew it.
TEST_F(HttpFrontendTest, AHeadSentTooSlowlyIsCutAtItsDeadline)
{
    HttpFrontend::Limits limits;
    limits.headDeadline = std::chrono::milliseconds(300);
    HttpFrontend strict(handler, {}, 2, limits);
    const int sport = strict.bind("127.0.0.1", 0);
    ASSERT_GT(sport, 0);
    testsupport::ServingThread serving([&] { strict.run(); }, [&] { return strict.isRunning(); }, [&] { strict.stop(); });

    Socket slow(sport);
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\nX-Slow: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    const auto start = std::chrono::steady_clock::now();
    for (char c : head) {
        if (!slow.send(std::string(1, c)))
            break;
        slow.read(std::chrono::milliseconds(50));
        if (slow.closedByPeer())
            break;
    }
    EXPECT_TRUE(slow.closedByPeer()) << "still open after " << head.size() << " bytes 50 ms apart";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// 300 connections sending their request head a byte a second and 500 that
// send nothing hold no thread: a fresh client is answered at once.
TEST_F(HttpFrontendTest, SlowAndIdleConnectionsDoNotHoldUpAFreshClient)
{
    allowManyDescriptors();
    ASSERT_EQ(getJson(scoreUrl("dev", 300, 40, 2)).size(), 1u);
    std::vector<std::unique_ptr<Socket>> idle, drip;
    for (int i = 0; i < 500; ++i)
        idle.push_back(std::make_unique<Socket>(port));
    for (int i = 0; i < 300; ++i)
        drip.push_back(std::make_unique<Socket>(port));
    ASSERT_TRUE(eventually([&] { return http.openConnections() >= 800; })) << http.openConnections();

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread dripper([&] {
        const std::string head = "GET / HTTP/1.1\r\nHost: a\r\nX-Slow: ";
        for (std::size_t k = 0; !stop; ++k) {
            for (auto& s : drip)
                s->send(std::string(1, k < head.size() ? head[k] : 'x'));
            ++rounds;
            for (int i = 0; i < 100 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Once every dripping connection has had a byte read and gone back to waiting.
    ASSERT_TRUE(eventually([&] { return rounds >= 2; }));

    // Under a thread per connection nobody would be answered; how fast the answers come
    // is the load checks' figure, not this test's.
    for (int probe = 0; probe < 5; ++probe) {
        Socket fresh(port);
        ASSERT_TRUE(fresh.send("GET / HTTP/1.1\r\nHost: a\r\n\r\n"));
        const std::string answer = fresh.read(std::chrono::seconds(5), [](const std::string& got) {
            return got.find("\"puan\":300") != std::string::npos;
        });
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "probe " << probe << ": " << answer;
    }
    EXPECT_GE(http.openConnections(), 800u) << "the slow and idle ones are still open";
    stop = true;
    dripper.join();
}

TEST_F(HttpFrontendTest, LogHasOneLinePerRequestAndNoQuery)
{
    const std::string id = "secret-device-4711";
    const std::string token = newScoreToken(id, 5, 6, 7);
    // The logger runs after the answer is written, possibly after the next request has
    // been taken by another worker: wait for each line before the next request.
    auto logged = [this](std::size_t n) {
        // Polls for at most 400 times 5 ms, about 2 s. Running out of time is not reported here;
        // the check on the number of lines catches it.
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
    // The path must be free of blanks and the time must have exactly two decimals, so a line
    // always splits into the same four fields.
    const std::regex shape(R"(GET \S+ \d{3} \d+\.\d\dms)");
    for (const std::string& line : log) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    EXPECT_EQ(log[0].rfind("GET /giris 200 ", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("GET /yeniskor 200 ", 0), 0u) << log[1];
    // The decoded line break and the blanks are each logged as a question mark. Otherwise this
    // path would spread over two lines and bring its own status and time fields.
    EXPECT_EQ(log[2].rfind("GET /yok?boyle?200?0.1ms 404 ", 0), 0u) << log[2];
    EXPECT_EQ(log[3].rfind("GET / 200 ", 0), 0u) << log[3];
}

} // namespace
