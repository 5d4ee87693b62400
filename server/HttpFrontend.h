#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velnor::server {

class RequestHandler;

// Serves a RequestHandler over HTTP/1.1 (Boost.Beast on Asio), event-driven:
// a few threads serve every connection, and a connection holds a thread only
// while one of its requests is being handled, never while it is idle, slow to
// send or slow to read. Reports one line per request: method, path (never the
// query, which carries the device identifier and the token), status and
// milliseconds.
class HttpFrontend {
public:
    using LogLine = std::function<void(const std::string&)>;

    struct Limits {
        // Past either, a new connection is answered 503 with Retry-After and
        // closed. Phones behind a carrier's NAT share one address by the
        // thousand, so the per-peer cap only keeps one address from taking all.
        std::size_t maxConnections = 10000;
        std::size_t maxPerPeer = 5000;
        // For the whole request head, from the moment the server waits for
        // it (so also how long an idle kept-alive connection stays).
        std::chrono::milliseconds headDeadline{10000};
        std::chrono::milliseconds writeDeadline{10000}; // for a whole answer
        int backlog = 4096;
        // Behind a reverse proxy: the header that carries the client's address
        // (the last address in it, the one the proxy wrote). "" trusts no
        // header: any client can write one.
        std::string peerHeader;
        // Web pages whose scripts may read the answers, as a browser names their
        // origin ("https://example.org", "http://192.168.1.5:8080"): a request with
        // one of these in its Origin header gets it back in
        // Access-Control-Allow-Origin, and its CORS preflight (OPTIONS) is
        // answered. Empty, the default: no other page's script reads anything.
        std::vector<std::string> allowedOrigins;
    };

    HttpFrontend(RequestHandler& handler, LogLine log, int threads = 2) : HttpFrontend(handler, log, threads, Limits{}) {}
    HttpFrontend(RequestHandler& handler, LogLine log, int threads, const Limits& limits);
    ~HttpFrontend();
    HttpFrontend(const HttpFrontend&) = delete;
    HttpFrontend& operator=(const HttpFrontend&) = delete;

    // Binds the address; port 0 picks a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves on `threads` threads (this one among them) until stop(); false
    // if it could not serve.
    bool run();
    // Safe from any thread: stops accepting, lets the requests in hand be
    // answered (for a few seconds at most), then makes run() return.
    void stop();
    bool isRunning() const;
    // Runs a task on one of the serving threads.
    void post(std::function<void()> task);
    std::size_t openConnections() const;

    // The path as it may be written to a log: spaces, control bytes and bytes past
    // 200 are replaced, so a client cannot forge or flood log lines.
    static std::string printablePath(const std::string& path);

    struct Impl; // public only so that the connections in the .cpp can name it

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace velnor::server
