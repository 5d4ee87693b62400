// Runs the real velnor-server binary: start-up, clean stop on a signal, and
// that an answered score survives the process being killed outright.
#include "ScoreRequest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::ServerProcess;
using testsupport::TempDir;

namespace {

// Each call uses a fresh client, so no connection is carried over between server processes. The
// result is false when no response arrived (refused, timed out), so callers assert it before
// reading status or body.
httplib::Result fetch(int port, const std::string& target)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(5, 0);
    return c.Get(target.c_str());
}

TEST(ServerProcess, AnAnsweredScoreSurvivesAKill)
{
    TempDir dir;
    const std::string db = dir / "board.db";
    {
        // Port 0 lets the kernel pick a free port; port() then learns it from the server's first
        // output line, or gives -1 after ten seconds.
        ServerProcess server({"--db", db, "--listen", "127.0.0.1:0"});
        const int port = server.port();
        ASSERT_GT(port, 0) << server.output();
        auto res = fetch(port, scoreUrl("phone-1", 4321, 120, 5));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // SIGKILL cannot be caught, so no shutdown code runs; whatever the 200 promised must
        // already be on disk.
        server.signal(SIGKILL);
        const auto status = server.wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status));
    }
    // Killed, not stopped: the game is in the write-ahead log, not yet in the main file.
    ASSERT_TRUE(std::filesystem::exists(db + "-wal"));
    EXPECT_GT(std::filesystem::file_size(db + "-wal"), 0u);

    // The first server was reaped in the inner block, so this one opens the database alone and
    // SQLite recovers the committed score from the log.
    ServerProcess again({"--db", db, "--listen", "127.0.0.1:0"});
    const int port = again.port();
    ASSERT_GT(port, 0) << again.output();
    auto res = fetch(port, "/");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const auto board = nlohmann::json::parse(res->body);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["puan"], 4321);
    EXPECT_EQ(board[0]["sira"], 1);
}

TEST(ServerProcess, StopsCleanlyOnTermAndInt)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        ServerProcess server({"--db", dir / "board.db", "--listen", "127.0.0.1:0"});
        const int port = server.port();
        ASSERT_GT(port, 0) << server.output();
        auto res = fetch(port, "/giris?id=quiet-device");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // Wait for the request's log line so the stop does not race it.
        ASSERT_TRUE(server.readUntil([](const std::string& o) { return o.find("GET /giris 200 ") != std::string::npos; }));
        server.signal(sig);
        // wait() also drains the pipe for up to 200 ms after the exit, which is why the final
        // "stopped" line can be looked for in output() below.
        const auto status = server.wait();
        ASSERT_TRUE(status) << "did not stop";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_NE(server.output().find("velnor-server stopped\n"), std::string::npos) << server.output();
        // The id was sent in the query string, while the awaited log line has the status right
        // after the path.
        EXPECT_EQ(server.output().find("quiet-device"), std::string::npos) << "device ids stay out of the log";
    }
}

TEST(ServerProcess, RefusesBadArguments)
{
    TempDir dir;
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--db", dir / "x.db"},
        {"--listen", "127.0.0.1:0"},
        {"--db", dir / "x.db", "--listen", "127.0.0.1"},
        {"--db", dir / "x.db", "--listen", "127.0.0.1:70000"},
        {"--db", dir / "x.db", "--listen", "127.0.0.1:0", "--verbose"},
    };
    for (const auto& args : bad) {
        ServerProcess server(args);
        // A server that accepted the arguments would keep running: wait() then gives nullopt after
        // ten seconds, the assertion fails and the destructor kills the child.
        const auto status = server.wait();
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 2);
    }
}

} // namespace
