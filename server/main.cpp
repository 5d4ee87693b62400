#include "GeoIpCountryLookup.h"
#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "ScoreBoard.h"
#include "ServerOptions.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace velnor::server;

int main(int argc, char** argv)
{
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<ScoreBoard> board;
    try {
        board = openScoreBoard(options->db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velnor-server: %s\n", e.what());
        return 1;
    }

    std::mutex logMutex;
    auto log = [&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };

    std::unique_ptr<GeoIpCountryLookup> countries;
    if (!options->geoipDir.empty()) {
        countries = std::make_unique<GeoIpCountryLookup>(options->geoipDir);
        if (!countries->hasData()) {
            log("no country data in " + options->geoipDir + ": countries stay empty");
            countries.reset();
        }
    }
    RequestHandler handler(*board, countries.get());

    HttpFrontend http(handler, log, options->threads);
    const int port = http.bind(options->host, options->port);
    if (port < 0) {
        std::fprintf(stderr, "velnor-server: cannot listen on %s:%d\n", options->host.c_str(), options->port);
        return 1;
    }
    log("velnor-server listening on " + options->host + ":" + std::to_string(port));

    std::atomic<bool> served{false};
    std::atomic<bool> signalled{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (served)
            return;
        signalled = true;
        // stop() does nothing until the server loop has started, so repeat it
        // until run() has returned.
        while (!served) {
            http.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    const bool ok = http.run();
    served = true;
    if (!signalled)
        pthread_kill(waiter.native_handle(), SIGTERM); // wake the waiter
    waiter.join();

    log("velnor-server stopped");
    // Destroying the store closes the database and checkpoints the WAL.
    return ok || signalled ? 0 : 1;
}
