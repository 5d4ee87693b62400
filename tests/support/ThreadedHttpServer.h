#pragma once
// A local HTTP server for the network tests, serving on its own thread for as long as the
// object lives.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <httplib.h>

namespace testsupport {

// Runs a bound server's blocking loop on its own thread; stops and joins it at the end.
// The constructor waits, bounded, until `running` holds: this cpp-httplib has no
// wait_until_ready(), and a request sent before the loop runs would be refused.
class ServingThread {
 public:
  ServingThread(std::function<void()> serve, std::function<bool()> running, std::function<void()> stop)
      : stop_(std::move(stop)), thread_(std::move(serve)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~ServingThread() {
    stop_();
    if (thread_.joinable()) thread_.join();
  }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  std::function<void()> stop_;
  std::thread thread_;
};

// An httplib server (plain, or TLS with scheme "https") on a free 127.0.0.1 port. Routes and
// options are set before it is handed over.
class ThreadedHttpServer {
 public:
  explicit ThreadedHttpServer(std::unique_ptr<httplib::Server> server, std::string scheme = "http")
      : server_(std::move(server)), scheme_(std::move(scheme)), port_(server_->bind_to_any_port("127.0.0.1")) {
    httplib::Server* s = server_.get();
    if (port_ > 0)
      serving_.emplace([s] { s->listen_after_bind(); }, [s] { return s->is_running(); }, [s] { s->stop(); });
  }

  bool ok() const { return port_ > 0 && server_->is_running(); }
  int port() const { return port_; }
  // "SCHEME://127.0.0.1:PORT", without a trailing slash.
  std::string base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_;
  std::optional<ServingThread> serving_;  // last, so the loop stops before the server goes
};

}  // namespace testsupport
