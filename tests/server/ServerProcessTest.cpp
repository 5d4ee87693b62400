// Runs the real velnor-server binary: start-up, clean stop on a signal, and
// that an answered score survives the process being killed outright.
#include "TempDir.h"
#include "Token.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using velnor::server::newScoreToken;

namespace {

class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addclose(&fa, fds[1]);
        args.insert(args.begin(), VELNOR_SERVER_BINARY);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, VELNOR_SERVER_BINARY, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        out_ = fds[0];
        if (rc != 0) {
            close(out_);
            throw std::runtime_error("cannot start " VELNOR_SERVER_BINARY);
        }
    }

    ~ServerProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // Reads stdout until `done` holds or the time is up.
    template <class Pred>
    bool readUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done(output_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0)
                return done(output_);
            output_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The port from the first line, "velnor-server listening on HOST:PORT".
    int port()
    {
        const std::string marker = "velnor-server listening on 127.0.0.1:";
        if (!readUntil([&](const std::string& o) {
                const auto at = o.find(marker);
                return at != std::string::npos && o.find('\n', at) != std::string::npos;
            }))
            return -1;
        const auto at = output_.find(marker) + marker.size();
        return std::stoi(output_.substr(at, output_.find('\n', at) - at));
    }

    void signal(int sig) { kill(pid_, sig); }

    // Exit status, or nullopt if the process did not end in time.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                readUntil([](const std::string&) { return false; }, std::chrono::milliseconds(200));
                return status;
            }
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

httplib::Result fetch(int port, const std::string& target)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(5, 0);
    return c.Get(target.c_str());
}

std::string scoreUrl(const std::string& id, int puan, int sure, int seviye)
{
    return "/yeniskor?id=" + id + "&puan=" + std::to_string(puan) + "&sure=" + std::to_string(sure) +
           "&seviye=" + std::to_string(seviye) + "&token=" + newScoreToken(id, puan, sure, seviye);
}

TEST(ServerProcess, AnAnsweredScoreSurvivesAKill)
{
    TempDir dir;
    const std::string db = dir.file("board.db");
    {
        ServerProcess server({"--db", db, "--listen", "127.0.0.1:0"});
        const int port = server.port();
        ASSERT_GT(port, 0) << server.output();
        auto res = fetch(port, scoreUrl("phone-1", 4321, 120, 5));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        server.signal(SIGKILL);
        const auto status = server.wait();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status));
    }
    // Killed, not stopped: the game is in the write-ahead log, not yet in the main file.
    ASSERT_TRUE(std::filesystem::exists(db + "-wal"));
    EXPECT_GT(std::filesystem::file_size(db + "-wal"), 0u);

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
        ServerProcess server({"--db", dir.file("board.db"), "--listen", "127.0.0.1:0"});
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
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_NE(server.output().find("velnor-server stopped\n"), std::string::npos) << server.output();
        EXPECT_EQ(server.output().find("quiet-device"), std::string::npos) << "device ids stay out of the log";
    }
}

TEST(ServerProcess, RefusesBadArguments)
{
    TempDir dir;
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--db", dir.file("x.db")},
        {"--listen", "127.0.0.1:0"},
        {"--db", dir.file("x.db"), "--listen", "127.0.0.1"},
        {"--db", dir.file("x.db"), "--listen", "127.0.0.1:70000"},
        {"--db", dir.file("x.db"), "--listen", "127.0.0.1:0", "--verbose"},
    };
    for (const auto& args : bad) {
        ServerProcess server(args);
        const auto status = server.wait();
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 2);
    }
}

} // namespace
