#pragma once

#include "BoardStore.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velnor::server {

// Idle connections to one service, shared by the request threads. After a connect that
// failed as busy (the service down or unreachable), none is tried for a while: requests are
// answered busy at once instead of each waiting out its own connect timeout.
template <class Conn>
class ConnectionPool {
public:
    static constexpr auto kRetryAfterFailure = std::chrono::milliseconds(500);

    explicit ConnectionPool(std::string service) : service_(std::move(service)) {}

    // An idle connection, or a new one from `connect` (which throws StoreError).
    template <class Connect>
    std::unique_ptr<Conn> take(Connect&& connect)
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
            if (std::chrono::steady_clock::now() - lastFailure_ < kRetryAfterFailure)
                throw StoreError(true, service_ + " unreachable (retrying)");
        }
        try {
            return connect();
        } catch (const StoreError& e) {
            if (e.busy()) {
                std::lock_guard lock(mutex_);
                lastFailure_ = std::chrono::steady_clock::now();
            }
            throw;
        }
    }

    // An idle connection, or none: never connects.
    std::unique_ptr<Conn> takeIdle()
    {
        std::lock_guard lock(mutex_);
        if (idle_.empty())
            return nullptr;
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }

    void give(std::unique_ptr<Conn> c)
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }

private:
    const std::string service_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Conn>> idle_;
    std::chrono::steady_clock::time_point lastFailure_{};
};

} // namespace velnor::server
