#pragma once
// HTTP GET for the frame loop: transfers run inside libcurl's multi interface and are
// advanced by poll() once per frame, so nothing ever blocks and no thread of ours exists.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/HttpService.h"

namespace eng {

// The libcurl client: HTTPS verified, every transfer inside one multi handle.
class HttpClient : public HttpService {
public:
  static constexpr long kDefaultTimeoutSeconds = 15;
  static constexpr std::size_t kDefaultMaxBodyBytes = 4u << 20;  // 4 MiB

  HttpClient();
  ~HttpClient() override;  // requests still under way end with done = true and error "cancelled"
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET at once and never blocks. HTTPS is verified against the system's
  // certificates (or the ones given to setCaCertificates); only http and https are allowed,
  // also for redirects (at most 5 are followed).
  std::shared_ptr<HttpRequest> get(const std::string& url) override;
  // Advances every transfer and completes the finished ones; call once per frame.
  void poll() override;
  std::size_t pending() const override;
  // Told of every request started (for the trace), fake ones included.
  void setObserver(std::function<void(const std::string& url)> f) override;
  void setTimeoutSeconds(long s);  // whole-transfer limit for later requests; 0 = none
  // Bodies over this size are refused with an error, so a hostile server cannot exhaust memory.
  void setMaxBodyBytes(std::size_t bytes);
  // PEM certificates to trust instead of the system's store (Android ships them as an asset;
  // tests use a throw-away CA). "" goes back to the system store.
  void setCaCertificates(std::string pem);
  // Test/headless hook: when set, requests are answered by this function instead of the
  // network (they complete on the next poll). Used by scripted tests.
  void setFake(std::function<void(HttpRequest&)> answer);

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace eng
