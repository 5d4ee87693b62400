/*
 * Keeps, for each thread, the event loop it serves and the number of that run; a scope sets both
 * and its destructor puts the previous pair back, so nested scopes must end in reverse order, on
 * the thread that opened them.
 */
#include "ServingLoop.h"

#include <atomic>

namespace velnor::server {

namespace {

thread_local boost::asio::io_context* currentLoop = nullptr;
thread_local std::uint64_t currentRun = 0;
std::atomic<std::uint64_t> runs{0};

} // namespace

boost::asio::io_context* servingLoop()
{
    return currentLoop;
}

std::uint64_t servingLoopRun()
{
    return currentRun;
}

ServingLoopScope::ServingLoopScope(boost::asio::io_context& loop) : previousLoop_(currentLoop), previousRun_(currentRun)
{
    currentLoop = &loop;
    // Incremented before it is read, so the first run is 1 and 0 stays free for "no loop".
    currentRun = ++runs;
}

ServingLoopScope::~ServingLoopScope()
{
    currentLoop = previousLoop_;
    currentRun = previousRun_;
}

} // namespace velnor::server
