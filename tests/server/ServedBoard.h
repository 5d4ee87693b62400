#pragma once
// A front end serving a throwaway test board on a free 127.0.0.1 port, for as long as the
// object lives.
#include "CountryLookup.h"
#include "HttpFrontend.h"
#include "RequestHandler.h"
#include "TestBoard.h"
#include "tests/support/ThreadedHttpServer.h"

#include <memory>
#include <optional>

class ServedBoard {
public:
    explicit ServedBoard(const velnor::server::HttpFrontend::Limits& limits,
                         const velnor::server::CountryLookup* countries = nullptr)
        : handler(*board, countries)
    {
        http.emplace(handler, nullptr, 2, limits);
        port = http->bind("127.0.0.1", 0);
        serving.emplace([this] { http->run(); }, [this] { return http->isRunning(); }, [this] { http->stop(); });
    }

    // The board's writer may still hold the last reference to a connection after its
    // answer went out: it goes (and with it that connection) before the front end does.
    ~ServedBoard()
    {
        serving.reset();
        board.reset();
    }

    ServedBoard(const ServedBoard&) = delete;
    ServedBoard& operator=(const ServedBoard&) = delete;

    testsupport::TempDir dir;
    std::unique_ptr<velnor::server::ScoreBoard> board = openTestBoard(dir);
    velnor::server::RequestHandler handler;
    std::optional<velnor::server::HttpFrontend> http;
    int port = -1;
    std::optional<testsupport::ServingThread> serving; // last: stops first
};
