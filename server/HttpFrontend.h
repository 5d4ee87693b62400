#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace velnor::server {

class RequestHandler;

// Serves a RequestHandler over HTTP/1.1 with cpp-httplib and reports one line
// per request: method, path (never the query, which carries the device
// identifier and the token), status and milliseconds.
class HttpFrontend {
public:
    using LogLine = std::function<void(const std::string&)>;

    HttpFrontend(RequestHandler& handler, LogLine log, int threads = 8);
    ~HttpFrontend();
    HttpFrontend(const HttpFrontend&) = delete;
    HttpFrontend& operator=(const HttpFrontend&) = delete;

    // Binds the address; port 0 picks a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false if it could not serve.
    bool run();
    // Safe from any thread; makes run() return once in-flight requests end.
    void stop();
    bool isRunning() const;

    // The path as it may be written to a log: spaces, control bytes and bytes past
    // 200 are replaced, so a client cannot forge or flood log lines.
    static std::string printablePath(const std::string& path);

private:
    RequestHandler& handler_;
    LogLine log_;
    std::unique_ptr<httplib::Server> server_;
};

} // namespace velnor::server
