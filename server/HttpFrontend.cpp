#include "HttpFrontend.h"

#include "RequestHandler.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace velnor::server {

namespace {

using Clock = std::chrono::steady_clock;

// A request is read, handled and answered on one pool thread, so the start
// time can travel from the pre-routing hook to the logger in a thread_local.
thread_local std::optional<Clock::time_point> tRequestStart;

constexpr std::size_t kMaxLoggedPath = 200;

} // namespace

HttpFrontend::HttpFrontend(RequestHandler& handler, LogLine log, int threads)
    : handler_(handler), log_(std::move(log)), server_(std::make_unique<httplib::Server>())
{
    const auto n = static_cast<std::size_t>(threads > 0 ? threads : 1);
    server_->new_task_queue = [n] { return new httplib::ThreadPool(n); };
    // Nothing of ours has a body; GET requests are bounded in RequestHandler.
    server_->set_payload_max_length(1024);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->set_keep_alive_timeout(2);
    // Headers and body go out in separate writes; without this, Nagle and
    // delayed ACKs add about 40 ms to every answer on a kept-alive connection.
    server_->set_tcp_nodelay(true);

    server_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // One route for everything, so that routing (and 404) stays in RequestHandler.
    server_->Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string path;
        QueryParams params;
        splitTarget(req.target, path, params);
        Reply r = handler_.handle(path, params, req.target.size(), req.remote_addr);
        res.status = r.status;
        res.set_content(std::move(r.body), r.contentType.c_str());
    });

    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!log_)
            return;
        // "-" when the request never got as far as routing (unparsable, URI too long).
        char ms[32] = "-";
        if (tRequestStart) {
            const double d = std::chrono::duration<double, std::milli>(Clock::now() - *tRequestStart).count();
            std::snprintf(ms, sizeof ms, "%.2fms", d);
        }
        tRequestStart.reset();
        std::string line = req.method.empty() ? std::string("-") : printablePath(req.method);
        line += ' ';
        line += req.path.empty() ? std::string("-") : printablePath(req.path);
        line += ' ';
        line += std::to_string(res.status);
        line += ' ';
        line += ms;
        log_(line);
    });
}

HttpFrontend::~HttpFrontend()
{
    stop();
}

int HttpFrontend::bind(const std::string& host, int port)
{
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

bool HttpFrontend::run()
{
    return server_->listen_after_bind();
}

void HttpFrontend::stop()
{
    server_->stop();
}

bool HttpFrontend::isRunning() const
{
    return server_->is_running();
}

std::string HttpFrontend::printablePath(const std::string& path)
{
    std::string out;
    out.reserve(std::min(path.size(), kMaxLoggedPath));
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i == kMaxLoggedPath) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(path[i]);
        out.push_back(c <= 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    }
    return out;
}

} // namespace velnor::server
