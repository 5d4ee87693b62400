#pragma once
// HTTP GET through the browser's fetch: the page has no sockets of its own. A request runs in
// the browser and is completed by the first poll() after its answer arrived, at the start of
// a frame, as the desktop's libcurl client does.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/HttpService.h"

namespace eng::web {

class FetchHttpService : public HttpService {
 public:
  static constexpr unsigned kTimeoutMs = 15000;
  static constexpr std::size_t kMaxBodyBytes = 4u << 20;  // a hostile server cannot exhaust memory

  FetchHttpService();
  ~FetchHttpService() override;  // requests still under way end with done = true and error "cancelled"
  FetchHttpService(const FetchHttpService&) = delete;
  FetchHttpService& operator=(const FetchHttpService&) = delete;

  // Only http and https addresses; anything else fails on the next poll.
  std::shared_ptr<HttpRequest> get(const std::string& url) override;
  void poll() override;
  std::size_t pending() const override;
  void setObserver(std::function<void(const std::string& url)> f) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace eng::web
