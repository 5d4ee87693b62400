#pragma once
// HTTP GET as the game sees it: a request starts at once and is answered in a later frame,
// so nothing ever blocks the frame. The desktop's is libcurl (HttpClient).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HttpRequest {
  std::string url;
  bool done = false;
  long status = 0;     // HTTP status, 0 when no answer came
  std::string error;   // transport error text ("" when an HTTP answer arrived, whatever its status)
  std::string body;    // empty whenever `error` is set
};

class HttpService {
 public:
  // Whichever service the engine is given, its answers complete at the start of a frame: the
  // first one made adds the poll to the engine's frame.
  HttpService();
  virtual ~HttpService() = default;
  // Starts a GET and never blocks; the request completes in a later poll().
  virtual std::shared_ptr<HttpRequest> get(const std::string& url) = 0;
  // Completes the finished requests; the engine calls it at the start of every frame.
  virtual void poll() = 0;
  virtual std::size_t pending() const = 0;
  // Told of every request started (for the trace).
  virtual void setObserver(std::function<void(const std::string& url)> f) = 0;
};

}  // namespace eng
