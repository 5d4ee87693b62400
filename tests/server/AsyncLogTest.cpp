#include "AsyncLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

using velnor::server::AsyncLog;

namespace {

std::string drain(int fd)
{
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// Into a pipe nobody reads: logging never blocks, lines past the queue are
// dropped and counted, and the count is logged once there is room again.
TEST(AsyncLog, DropsAndCountsWhatNobodyReadsAndSaysSoLater)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    {
        AsyncLog log(fds[1], 16);
        const std::string filler(1000, 'x');
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            log.line(filler);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "never waited for the reader";
        EXPECT_GT(log.dropped(), 800u);

        std::string got = drain(fds[0]);
        // Room again: the next line brings the count with it.
        for (int i = 0; i < 200 && got.find("after") == std::string::npos; ++i) {
            log.line("after");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            got += drain(fds[0]);
        }
        EXPECT_NE(got.find(" lines dropped (nobody was reading)\n"), std::string::npos);
        EXPECT_NE(got.find("after\n"), std::string::npos);
    }
    close(fds[0]);
    close(fds[1]);
}

} // namespace
