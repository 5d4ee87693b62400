// Runs the real velnor-server binary: start-up, clean stop on a signal, and
// that an answered score survives the process being killed outright.
#include "ScoreRequest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/wait.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using testsupport::ServerProcess;
using testsupport::TempDir;

namespace {

// Each call opens a new connection. The result tests false when no answer came, so callers check
// it before reading the status; the timeouts, 2 s to connect and 5 s to read, turn a hung server
// into a failed test.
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
        // Port 0 has the system pick a free port, so the number must be asked for afterwards; the
        // tests take 0 or less as a failed start.
        ServerProcess server({"--db", db, "--listen", "127.0.0.1:0"});
        const int port = server.port();
        ASSERT_GT(port, 0) << server.output();
        auto res = fetch(port, scoreUrl("phone-1", 4321, 120, 5));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // SIGKILL cannot be caught, so no shutdown code runs: whatever the next server finds was
        // written before the process died.
        server.signal(SIGKILL);
        const auto status = server.wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status));
    }
    // Killed, not stopped: the game is in the write-ahead log, not yet in the main file.
    ASSERT_TRUE(std::filesystem::exists(db + "-wal"));
    // SQLite normally deletes the log when the last connection closes, so finding it with content
    // shows there was no clean close.
    EXPECT_GT(std::filesystem::file_size(db + "-wal"), 0u);

    // A second process opens the same files and SQLite reads the log back, so the row below can
    // only have come from the first one.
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
        const auto status = server.wait();
        ASSERT_TRUE(status) << "did not stop";
        // By default both signals kill the process, which WIFSIGNALED would show; a normal exit
        // means the server handled the signal.
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_NE(server.output().find("velnor-server stopped\n"), std::string::npos) << server.output();
        EXPECT_EQ(server.output().find("quiet-device"), std::string::npos) << "device ids stay out of the log";
    }
}

// Returns -1 both for a process that gave no status and for one ended by a signal; real exit codes
// run from 0 to 255, so it cannot be mistaken for one.
int exitCode(ServerProcess& server)
{
    const auto status = server.wait();
    if (!status || !WIFEXITED(*status))
        return -1;
    return WEXITSTATUS(*status);
}

TEST(ServerProcess, ASecondServerOnTheSameFileIsRefused)
{
    TempDir dir;
    const std::string db = dir / "board.db";
    ServerProcess first({"--db", db, "--listen", "127.0.0.1:0"});
    const int port = first.port();
    ASSERT_GT(port, 0) << first.output();

    ServerProcess second({"--db", db, "--listen", "127.0.0.1:0"}, true);
    EXPECT_EQ(exitCode(second), 1) << second.output();
    EXPECT_NE(second.output().find(db), std::string::npos) << second.output();
    EXPECT_NE(second.output().find("lock"), std::string::npos) << second.output();

    // The refused start must leave the file usable for the first server, and a score tests this
    // with a write.
    auto res = fetch(port, scoreUrl("phone", 10, 1, 1));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "the first one serves on";
}

TEST(ServerProcess, RefusesADatabaseItCannotWriteAtStart)
{
    TempDir dir;
    const std::string readOnly = dir / "read-only.db";
    {
        ServerProcess make({"--db", readOnly, "--listen", "127.0.0.1:0"});
        ASSERT_GT(make.port(), 0);
    }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string garbage = dir / "garbage.db";
    {
        std::ofstream out(garbage);
        out << std::string(8192, 'x');
    }
    std::filesystem::create_directory(dir / "a-folder.db");
    const std::string future = dir / "future.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(future.c_str(), &db), SQLITE_OK);
        // SQLite stores user_version without interpreting it, so refusing 99 is up to the server.
        // Setting it also writes the file, which a bare open would leave empty.
        EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (const std::string& db :
         {readOnly, garbage, future, std::string(dir / "a-folder.db"), (dir / "no") + "/such.db"}) {
        SCOPED_TRACE(db);
        ServerProcess server({"--db", db, "--listen", "127.0.0.1:0"}, true);
        EXPECT_EQ(exitCode(server), 1) << server.output();
        EXPECT_EQ(server.output().find("listening"), std::string::npos) << server.output();
        EXPECT_NE(server.output().find(db), std::string::npos) << "the message names the file: " << server.output();
    }
}

// Nobody reads the server's stdout here, so the pipe fills after a few
// thousand log lines; the requests go on being answered.
TEST(ServerProcess, AStdoutNobodyReadsDoesNotStopIt)
{
    TempDir dir;
    ServerProcess server({"--db", dir / "board.db", "--listen", "127.0.0.1:0"});
    const int port = server.port();
    ASSERT_GT(port, 0) << server.output();
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    // A server blocked on writing its log would stop answering; this limit turns that into a
    // failed request, which ends the loop with the count reached so far.
    c.set_read_timeout(5, 0);
    int answered = 0;
    for (int i = 0; i < 6000; ++i) {
        auto res = c.Get("/giris?id=same-phone");
        if (!res || res->status != 200)
            break;
        ++answered;
    }
    EXPECT_EQ(answered, 6000);
}

// Another program holds the database's write lock: writes wait their bound
// and are answered 503, while reads are answered all along.
TEST(ServerProcess, ReadsGoOnWhileAnotherProcessHoldsTheWriteLock)
{
    TempDir dir;
    const std::string db = dir / "board.db";
    // Sixteen writes wait against two threads, so the reads below get through only if a waiting
    // write does not occupy a thread.
    ServerProcess server({"--db", db, "--listen", "127.0.0.1:0", "--threads", "2", "--write-wait", "1500"});
    const int port = server.port();
    ASSERT_GT(port, 0) << server.output();
    // Creates the player before the lock is taken: logging in a new device would have to write,
    // while the known one only needs a read.
    ASSERT_EQ(fetch(port, scoreUrl("known", 50, 1, 1))->status, 200);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write
    // statement.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The writes go out on raw sockets, so that "sent" is known; each waits for its answer.
    constexpr int kWrites = 16;
    // Both counters are shared between threads and so are atomic. writeStatus has one element for
    // each thread and is read only after the joins.
    std::atomic<int> sent{0}, writesAnswered{0};
    std::vector<std::thread> writers;
    std::vector<int> writeStatus(kWrites, 0);
    for (int i = 0; i < kWrites; ++i)
        writers.emplace_back([&, i] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const std::string request =
                "GET " + scoreUrl("w" + std::to_string(i), 10 + i, 1, 1) + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                ++sent;
                std::string answer;
                char buf[1024];
                // The request asks for Connection: close, so recv returning 0 marks the end of the
                // answer.
                for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                    answer.append(buf, static_cast<std::size_t>(n));
                // The prefix has nine characters, so in "HTTP/1.1 503" the number is read from the
                // 5. With no answer the status stays 0 and fails the check for 503.
                if (answer.rfind("HTTP/1.1 ", 0) == 0)
                    writeStatus[static_cast<std::size_t>(i)] = std::atoi(answer.c_str() + 9);
            }
            // Counted on failure too, or the read loop could go on with no write left to end it.
            ++writesAnswered;
            ::close(fd);
        });
    ASSERT_TRUE([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (sent < kWrites && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        return sent == kWrites;
    }());
    // Reads, for as long as the writes wait: none of them waits behind a write.
    int reads = 0;
    // The loop stops at the first finished write, so each round starts while none is done. Twenty
    // rounds make forty reads.
    while (writesAnswered == 0) {
        auto best = fetch(port, "/");
        ASSERT_TRUE(best);
        EXPECT_EQ(best->status, 200);
        auto login = fetch(port, "/giris?id=known");
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 200);
        ++reads;
    }
    EXPECT_GE(reads, 20) << "reads answered while the writes waited";
    for (std::thread& t : writers)
        t.join();
    for (int s : writeStatus)
        EXPECT_EQ(s, 503);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto res = fetch(port, scoreUrl("w0", 99, 1, 1));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << "writes go on once the lock is let go";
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
        const auto status = server.wait();
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status));
        // Code 2 sets a bad command line apart from the 1 expected for a database the server
        // refuses. A port of 70000 counts as one because ports end at 65535.
        EXPECT_EQ(WEXITSTATUS(*status), 2);
    }
}

} // namespace
