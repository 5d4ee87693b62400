#include "HttpFrontend.h"

#include "RequestHandler.h"
#include "ServingLoop.h"

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velnor::server {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
// Each serving thread runs an io_context of its own, and a connection lives on one
// of them: its handlers never run on two threads at once without a strand, and
// the concrete executor type spares the type-erased one's copies on every operation.
using Executor = net::io_context::executor_type;
using Socket = net::basic_stream_socket<tcp, Executor>;
using Stream = beast::basic_stream<tcp, Executor>;

constexpr std::size_t kMaxLoggedPath = 200;
// Nothing of ours has a body; the target is bounded again in RequestHandler.
constexpr std::uint32_t kHeadLimit = 8192;
constexpr std::uint64_t kBodyLimit = 1024;
// How long a refused connection is read (and its bytes dropped) after the
// answer, so that closing it does not reset the answer away.
constexpr auto kLinger = std::chrono::seconds(1);
constexpr auto kStopGrace = std::chrono::seconds(5);
// Connections past a cap being told so at once; past this many more, a
// connection is closed unanswered (a flood gets no more of the server).
constexpr std::size_t kMaxRefusing = 1024;
constexpr const char* kRetryAfterSeconds = "1";
// How long a browser may keep a preflight's answer.
constexpr const char* kPreflightMaxAgeSeconds = "600";

} // namespace

struct HttpFrontend::Impl {
    Impl(RequestHandler& h, LogLine l, int t, const Limits& lim)
        : handler(h), log(std::move(l)), threads(std::max(1, t)), limits(lim), contexts(makeContexts(threads)),
          acceptor(*contexts.front()), acceptRetry(*contexts.front())
    {
    }

    static std::vector<std::unique_ptr<net::io_context>> makeContexts(int n)
    {
        std::vector<std::unique_ptr<net::io_context>> out;
        for (int i = 0; i < n; ++i)
            out.push_back(std::make_unique<net::io_context>(1)); // run by one thread
        return out;
    }

    // The io_contexts take turns: new connections (and posted tasks) spread over the threads.
    net::io_context& nextContext() { return *contexts[turn.fetch_add(1, std::memory_order_relaxed) % contexts.size()]; }

    bool admit(const std::string& peer)
    {
        std::lock_guard lock(peersMutex);
        if (open >= limits.maxConnections)
            return false;
        std::size_t& n = perPeer[peer];
        if (n >= limits.maxPerPeer) {
            if (n == 0)
                perPeer.erase(peer);
            return false;
        }
        ++n;
        ++open;
        return true;
    }

    void release(const std::string& peer)
    {
        std::lock_guard lock(peersMutex);
        const auto it = perPeer.find(peer);
        if (it != perPeer.end() && --it->second == 0)
            perPeer.erase(it);
        --open;
    }

    void accept();
    void take(Socket socket);

    // Connections being refused with an answer (a few hundred bytes and a linger each).
    bool startRefusal()
    {
        if (refusing.fetch_add(1) < kMaxRefusing)
            return true;
        --refusing;
        return false;
    }

    RequestHandler& handler;
    LogLine log;
    const int threads;
    const Limits limits;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> inFlight{0};
    // Requests handed to the board whose answer has not yet been handed back: their
    // callbacks still reach this object, from whatever thread they run on.
    std::atomic<std::size_t> awaiting{0};
    std::atomic<std::size_t> refusing{0};
    mutable std::mutex peersMutex;
    std::size_t open = 0;
    std::unordered_map<std::string, std::size_t> perPeer;
    std::atomic<std::size_t> turn{0};
    // After what the sessions use: destroying them destroys the sessions left.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    net::basic_socket_acceptor<tcp, Executor> acceptor;
    net::basic_waitable_timer<Clock, net::wait_traits<Clock>, Executor> acceptRetry;
};

namespace {

// A request target's path, without its query, fit for the log.
std::string printableTarget(beast::string_view target)
{
    return HttpFrontend::printablePath(std::string(target.substr(0, target.find('?'))));
}

// One connection: reads a request head (under one deadline), hands the
// request on, writes its answer, and only then reads the next one, so that
// pipelined requests are answered in order.
class Session : public std::enable_shared_from_this<Session> {
public:
    // admitted: counted under the caps; else a connection past one, told so and closed.
    Session(HttpFrontend::Impl& srv, Socket&& socket, std::string peer, bool admitted)
        : srv_(srv), stream_(std::move(socket)), peer_(std::move(peer)), admitted_(admitted)
    {
    }
    ~Session()
    {
        if (admitted_)
            srv_.release(peer_);
        else
            --srv_.refusing;
    }

    void start()
    {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if (self->admitted_)
                return self->read();
            // Answered before its request is read (it is drained by the linger), so that a
            // client learns to come back later instead of meeting a reset.
            self->method_.assign(1, '-');
            self->path_.assign(1, '-');
            self->answer(RequestHandler::refusal(503, "too many connections"), false);
        });
    }

private:
    void read()
    {
        if (srv_.stopping)
            return;
        parser_.emplace();
        parser_->header_limit(kHeadLimit);
        parser_->body_limit(kBodyLimit);
        stream_.expires_after(srv_.limits.headDeadline);
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::onHead, shared_from_this()));
    }

    void onHead(beast::error_code ec, std::size_t)
    {
        if (ec)
            return readFailed(ec);
        auto& req = parser_->get();
        method_ = HttpFrontend::printablePath(std::string(req.method_string()));
        origin_ = allowedOrigin(req);
        if (req.method() == http::verb::options && isPreflight(req)) {
            path_ = printableTarget(req.target());
            preflight_ = true;
            return answer(Reply{204, "", ""}, parser_->is_done() && req.keep_alive());
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head) {
            path_ = printableTarget(req.target());
            return answer(RequestHandler::refusal(405, "method not allowed"), false);
        }
        if (!parser_->is_done()) {
            http::async_read(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::onBody, shared_from_this()));
            return;
        }
        handle();
    }

    void onBody(beast::error_code ec, std::size_t)
    {
        if (ec)
            return readFailed(ec);
        handle();
    }

    void readFailed(beast::error_code ec)
    {
        // A malformed request is answered; a connection that closed, timed
        // out (the stream is closed already) or broke is not.
        const auto& parseErrors = http::make_error_code(http::error::end_of_stream).category();
        if (ec.category() != parseErrors || ec == http::error::end_of_stream || ec == http::error::partial_message)
            return;
        method_.assign(1, '-');
        path_.assign(1, '-');
        if (ec == http::error::header_limit)
            return answer(RequestHandler::refusal(414, "request head too large"), false);
        if (ec == http::error::body_limit) {
            // Found from the head's Content-Length, after its request line: the method
            // says more than the size.
            if (const auto& req = parser_->get(); !req.method_string().empty()) {
                method_ = HttpFrontend::printablePath(std::string(req.method_string()));
                path_ = printableTarget(req.target());
                if (req.method() != http::verb::get && req.method() != http::verb::head)
                    return answer(RequestHandler::refusal(405, "method not allowed"), false);
            }
            return answer(RequestHandler::refusal(413, "request too large"), false);
        }
        answer(RequestHandler::refusal(400, "bad request"), false);
    }

    void handle()
    {
        stream_.expires_never(); // while the board works on it
        auto& req = parser_->get();
        head_ = req.method() == http::verb::head;
        keepAlive_ = req.keep_alive();
        start_ = Clock::now();
        timed_ = true;
        const std::string target(req.target());
        std::string path;
        QueryParams params;
        const bool wellFormed = splitTarget(target, path, params);
        if (!wellFormed) {
            path_ = printableTarget(target);
            const ParsedRequest bad = badEscape();
            return answer(RequestHandler::refusal(bad.status, bad.why), keepAlive_);
        }
        path_ = HttpFrontend::printablePath(path);
        ++srv_.inFlight;
        ++srv_.awaiting;
        counted_ = true;
        srv_.handler.handle(path, params, target.size(), clientAddress(req), [self = shared_from_this()](Reply r) mutable {
            auto& srv = self->srv_;
            const auto home = self->stream_.get_executor();
            if (home.running_in_this_thread()) {
                // Answered where it was read (a local read): no hop through the queue.
                self->answer(std::move(r), self->keepAlive_);
            } else {
                // On the board's writer thread or one of its readers: back to the
                // connection's thread. This thread keeps nothing of the connection
                // afterwards: the session moves into the task (the executor owns
                // nothing). The front end is not destroyed while an answer is still to
                // come (`awaiting`).
                net::post(home, [self = std::move(self), r = std::move(r)]() mutable {
                    self->answer(std::move(r), self->keepAlive_);
                });
            }
            --srv.awaiting; // the last touch of the front end from this thread
        });
    }

    // The request's Origin when it is one of the allowed ones, else "".
    std::string allowedOrigin(const http::request<http::string_body>& req) const
    {
        const auto& allowed = srv_.limits.allowedOrigins;
        const auto it = req.find(http::field::origin);
        if (allowed.empty() || it == req.end())
            return {};
        const std::string origin(it->value());
        return std::find(allowed.begin(), allowed.end(), origin) != allowed.end() ? origin : std::string();
    }

    // A CORS preflight from an allowed origin for what we serve (GET or HEAD).
    bool isPreflight(const http::request<http::string_body>& req) const
    {
        const auto it = req.find(http::field::access_control_request_method);
        return !origin_.empty() && it != req.end() && (it->value() == "GET" || it->value() == "HEAD");
    }

    // The peer, or with a trusted proxy header the address the proxy put last
    // in it; a header that holds no address leaves the peer.
    std::string clientAddress(const http::request<http::string_body>& req) const
    {
        if (srv_.limits.peerHeader.empty())
            return peer_;
        const auto it = req.find(srv_.limits.peerHeader);
        if (it == req.end())
            return peer_;
        const auto raw = it->value();
        std::string_view v(raw.data(), raw.size());
        if (const auto comma = v.rfind(','); comma != std::string_view::npos)
            v.remove_prefix(comma + 1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        beast::error_code ec;
        const auto address = net::ip::make_address(std::string(v), ec);
        return ec ? peer_ : address.to_string();
    }

    void answer(Reply r, bool keepAlive)
    {
        const unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
        res_.emplace();
        res_->version(version);
        res_->result(static_cast<unsigned>(r.status));
        if (!r.contentType.empty())
            res_->set(http::field::content_type, r.contentType);
        if (!srv_.limits.allowedOrigins.empty())
            res_->set(http::field::vary, "Origin"); // the answer's headers depend on it
        if (!origin_.empty())
            res_->set(http::field::access_control_allow_origin, origin_);
        if (preflight_) {
            res_->set(http::field::access_control_allow_methods, "GET, HEAD");
            res_->set(http::field::access_control_max_age, kPreflightMaxAgeSeconds);
        }
        if (r.status == 405)
            res_->set(http::field::allow, "GET, HEAD");
        if (r.status == 503)
            res_->set(http::field::retry_after, kRetryAfterSeconds);
        res_->keep_alive(keepAlive && !srv_.stopping);
        res_->body() = std::move(r.body);
        res_->prepare_payload();
        if (r.status == 204)
            res_->erase(http::field::content_length); // a 204 has no body to measure
        if (head_)
            res_->body().clear(); // Content-Length stays that of the GET
        stream_.expires_after(srv_.limits.writeDeadline);
        http::async_write(stream_, *res_, beast::bind_front_handler(&Session::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code ec, std::size_t)
    {
        logLine();
        if (counted_) {
            --srv_.inFlight;
            counted_ = false;
        }
        if (ec)
            return;
        const bool again = res_->keep_alive();
        res_.reset();
        head_ = preflight_ = false;
        origin_.clear();
        if (again)
            return read();
        linger();
    }

    void logLine()
    {
        if (!srv_.log)
            return;
        char ms[32] = "-";
        if (timed_)
            std::snprintf(ms, sizeof ms, "%.2fms",
                          std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
        timed_ = false;
        std::string line = method_.empty() ? std::string("-") : method_;
        line += ' ';
        line += path_.empty() ? std::string("-") : path_;
        line += ' ';
        line += std::to_string(res_->result_int());
        line += ' ';
        line += ms;
        srv_.log(line);
    }

    // Half-closes, then drops what the client still sends until it closes
    // too (or a second passes).
    void linger()
    {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLinger);
        drain();
    }

    void drain()
    {
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec)
                self->drain();
        });
    }

    HttpFrontend::Impl& srv_;
    Stream stream_;
    std::string peer_;
    const bool admitted_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> res_;
    std::string method_, path_;
    std::string origin_; // the request's, when allowed: echoed in the answer
    Clock::time_point start_;
    bool timed_ = false, counted_ = false, keepAlive_ = true, head_ = false, preflight_ = false;
    char scratch_[512];
};

} // namespace

void HttpFrontend::Impl::take(Socket socket)
{
    beast::error_code e;
    const auto endpoint = socket.remote_endpoint(e);
    if (e)
        return; // gone already
    std::string peer = endpoint.address().to_string();
    const bool admitted = admit(peer);
    if (!admitted && !startRefusal())
        return; // closed unanswered
    socket.set_option(tcp::no_delay(true), e);
    std::make_shared<Session>(*this, std::move(socket), std::move(peer), admitted)->start();
}

// One wake-up takes every connection waiting in the listen queue (the acceptor
// is non-blocking), not one per turn of the event loop behind the open
// connections' work: a thousand clients arriving at once are all taken at once.
void HttpFrontend::Impl::accept()
{
    acceptor.async_accept(nextContext().get_executor(), [this](beast::error_code ec, Socket socket) {
        if (!acceptor.is_open())
            return;
        if (!ec) {
            take(std::move(socket));
            for (;;) {
                Socket next(nextContext().get_executor());
                acceptor.accept(next, ec);
                if (ec == net::error::connection_aborted)
                    continue; // that one left while queued
                if (ec)
                    break;
                take(std::move(next));
            }
            if (ec == net::error::would_block || ec == net::error::try_again)
                ec = {};
        }
        if (ec) {
            // Out of descriptors or memory: wait a little instead of spinning.
            acceptRetry.expires_after(std::chrono::milliseconds(20));
            acceptRetry.async_wait([this](beast::error_code e) {
                if (!e)
                    accept();
            });
            return;
        }
        accept();
    });
}

HttpFrontend::HttpFrontend(RequestHandler& handler, LogLine log, int threads, const Limits& limits)
    : impl_(std::make_unique<Impl>(handler, std::move(log), threads, limits))
{
}

HttpFrontend::~HttpFrontend()
{
    stop();
    // A request read just as the front end stopped may still be with the board; its answer
    // comes back here, so wait for it (the board answers every request, failures included).
    const auto end = Clock::now() + kStopGrace;
    while (impl_->awaiting > 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int HttpFrontend::bind(const std::string& host, int port)
{
    beast::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    if (ec)
        return -1;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec)
        a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(endpoint, ec);
    if (!ec)
        a.listen(impl_->limits.backlog, ec);
    if (!ec)
        a.non_blocking(true, ec);
    if (ec) {
        a.close(ec);
        return -1;
    }
    return a.local_endpoint().port();
}

bool HttpFrontend::run()
{
    Impl& s = *impl_;
    if (!s.acceptor.is_open())
        return false;
    if (s.stopping)
        return true; // stopped before it began: a clean stop all the same
    // Each io_context runs until stop(), with or without connections.
    std::vector<net::executor_work_guard<Executor>> busy;
    for (const auto& c : s.contexts)
        busy.push_back(net::make_work_guard(*c));
    s.accept();
    s.running = true;
    std::vector<std::thread> extra;
    for (std::size_t i = 1; i < s.contexts.size(); ++i)
        extra.emplace_back([c = s.contexts[i].get()] {
            const ServingLoopScope serving(*c);
            c->run();
        });
    {
        const ServingLoopScope serving(*s.contexts.front());
        s.contexts.front()->run();
    }
    for (std::thread& t : extra)
        t.join();
    s.running = false;
    return true;
}

void HttpFrontend::stop()
{
    Impl& s = *impl_;
    if (s.stopping.exchange(true))
        return;
    net::post(*s.contexts.front(), [&s] {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        s.acceptRetry.cancel();
    });
    // The requests in hand are answered first (their writes may still be
    // waiting for a batch).
    const auto end = Clock::now() + kStopGrace;
    while (s.running && s.inFlight > 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const auto& c : s.contexts)
        c->stop();
}

bool HttpFrontend::isRunning() const
{
    return impl_->running;
}

void HttpFrontend::post(std::function<void()> task)
{
    net::post(impl_->nextContext(), std::move(task));
}

std::size_t HttpFrontend::openConnections() const
{
    std::lock_guard lock(impl_->peersMutex);
    return impl_->open;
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
