#pragma once

#include <cstdint>

namespace boost::asio {
class io_context;
}

namespace velnor::server {

// The event loop the calling thread is serving requests on, when the front end
// said so (ServingLoopScope), else none: work for a request can then stay on
// the request's own loop instead of waking another thread and coming back.
boost::asio::io_context* servingLoop();
// Tells one run of a loop from every other, even of a loop at the same address
// after the first is gone; 0 when there is no serving loop.
std::uint64_t servingLoopRun();

// For as long as it lives, the calling thread serves `loop`.
class ServingLoopScope {
public:
    explicit ServingLoopScope(boost::asio::io_context& loop);
    ~ServingLoopScope();
    ServingLoopScope(const ServingLoopScope&) = delete;
    ServingLoopScope& operator=(const ServingLoopScope&) = delete;

private:
    boost::asio::io_context* previousLoop_;
    std::uint64_t previousRun_;
};

} // namespace velnor::server
