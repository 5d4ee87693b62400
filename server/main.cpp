#include "AsyncLog.h"
#include "GeoIpCountryLookup.h"
#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "ScoreBoard.h"
#include "ServerOptions.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace velnor::server;

namespace {

int cpusAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 2;
    return std::clamp(CPU_COUNT(&set), 1, 16);
}

// Every connection is a descriptor: take all the system allows.
void raiseDescriptorLimit()
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Rows read on the writer's thread are freed on the serving threads, back
// into the writer's malloc arena, which so shrinks and grows with every batch.
// Each shrink is an madvise whose TLB flush interrupts every core the process
// runs on: about 7 % of the writer's time. Freed memory is kept for reuse
// instead, up to this much at the top of each arena.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    keepFreedMemory();
    std::string error;
    const auto options = ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "velnor-server: %s\n%s\n", error.c_str(), ServerOptions::usage());
        return 2;
    }

    // Block the stop signals before any thread exists: every thread inherits
    // the mask and only the waiter below takes them, with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1); // from main itself: run() ended on its own
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    BoardOptions boardOptions;
    boardOptions.writes.maxWait = std::chrono::milliseconds(options->writeWaitMs);
    boardOptions.redis = options->redis;
    std::unique_ptr<ScoreBoard> board;
    try {
        board = openScoreBoard(options->db, boardOptions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velnor-server: %s\n", e.what());
        return 1;
    }

    AsyncLog log(1);
    auto logLine = [&log](const std::string& line) { log.line(line); };

    std::unique_ptr<GeoIpCountryLookup> countries;
    if (!options->geoipDir.empty()) {
        countries = std::make_unique<GeoIpCountryLookup>(options->geoipDir);
        if (!countries->hasData()) {
            log.line("no country data in " + options->geoipDir + ": countries stay empty");
            countries.reset();
        }
    }

    HttpFrontend::Limits limits;
    limits.maxConnections = static_cast<std::size_t>(options->maxConnections);
    limits.maxPerPeer = static_cast<std::size_t>(options->maxPerPeer);
    limits.peerHeader = options->peerHeader;
    limits.allowedOrigins = options->allowedOrigins;
    for (const std::string& origin : options->allowedOrigins)
        log.line("answers readable by pages of " + origin);
    std::unique_ptr<HttpFrontend> http;
    // The rows after a new score are read on a request thread, not the writer's.
    RequestHandler handler(*board, countries.get(), [&http](std::function<void()> task) { http->post(std::move(task)); });
    http = std::make_unique<HttpFrontend>(handler, logLine, options->threads > 0 ? options->threads : cpusAvailable(),
                                          limits);
    const int port = http->bind(options->host, options->port);
    if (port < 0) {
        std::fprintf(stderr, "velnor-server: cannot listen on %s:%d\n", options->host.c_str(), options->port);
        return 1;
    }
    log.line("velnor-server listening on " + options->host + ":" + std::to_string(port));

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (sig == SIGUSR1)
            return;
        http->stop();
    });

    const bool ok = http->run();
    pthread_kill(waiter.native_handle(), SIGUSR1);
    waiter.join();

    // Writes still queued are committed (their answers go nowhere), then the
    // store closes the database and checkpoints the WAL.
    board.reset();
    log.line("velnor-server stopped");
    return ok ? 0 : 1;
}
