/*
 * Runs GET requests through one libcurl multi handle. get() gives the caller a shared HttpRequest
 * and files it in one of three lists: transfers under way, requests waiting for the fake answer
 * function, and requests that could not start. poll() empties the last two, lets libcurl advance
 * the first, and sets done only after the other fields are filled in. The destructor ends whatever
 * is left.
 */
#include "engine/platform/HttpClient.h"

#include <list>
#include <vector>

#include "engine/platform/CurlLibrary.h"

namespace eng {
namespace {

// One transfer with its buffers. libcurl holds pointers to this object and to errorBuffer, so it
// must neither move nor die before its easy handle is cleaned up.
struct Transfer {
  CURL* easy = nullptr;
  std::shared_ptr<HttpRequest> request;
  std::string body;
  std::size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of the body. The size is tested before the append, so body
// never passes maxBody: with a limit of 100 and 90 bytes held, a piece of 10 is kept and one of 11
// ends the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;  // makes libcurl abort the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

}  // namespace

struct HttpClient::State {
  // libcurl and the multi handle come with the first request: a client that never makes one
  // (or not before the first frame) never waits for the library.
  const CurlCalls* curl = nullptr;
  CURLM* multi = nullptr;
  std::list<Transfer> transfers;                      // stable addresses for CURLOPT_PRIVATE
  std::vector<std::shared_ptr<HttpRequest>> faked;    // answered on the next poll
  std::vector<std::shared_ptr<HttpRequest>> failed;   // could not start; completed next poll
  std::function<void(const std::string&)> observer;
  std::function<void(HttpRequest&)> fake;
  long timeoutSeconds = kDefaultTimeoutSeconds;
  std::size_t maxBody = kDefaultMaxBodyBytes;
  std::string caPem;

  // After a failure the next network request tries again. curl can be set while multi is still
  // null, which is how get() tells a library that did not open from a transfer that could not
  // start.
  bool started() {
    if (!multi && (curl = curlCalls())) multi = curl->multi_init();
    return multi != nullptr;
  }

  std::string tooLargeText() const {
    return "response body larger than " + std::to_string(maxBody) + " bytes";
  }

  bool configure(Transfer& t) {
    CURL* e = t.easy;
    bool ok = true;
    // After the first failure the remaining options are skipped and configure() returns false, on
    // which get() drops the transfer. A libcurl that rejects the protocol limits or the
    // certificate checks therefore never sends the request. Numeric options are read as long,
    // hence 1L and not 1.
    auto set = [&](CURLoption opt, auto value) { ok = ok && curl->easy_setopt(e, opt, value) == CURLE_OK; };
    set(CURLOPT_URL, t.request->url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_WRITEFUNCTION, &writeBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);  // never let a resolver timeout raise SIGALRM in the game
    set(CURLOPT_TIMEOUT, timeoutSeconds);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Refuses early when the server announces the size; writeBody catches the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    if (!caPem.empty()) {
      // CURL_BLOB_COPY makes libcurl take its own copy, so neither this local blob nor caPem has
      // to outlive the call.
      curl_blob blob{caPem.data(), caPem.size(), CURL_BLOB_COPY};
      set(CURLOPT_CAINFO_BLOB, &blob);
    }
    return ok;
  }

  void finish(Transfer& t, CURLcode result) {
    HttpRequest& r = *t.request;
    long status = 0;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    // An HTTP status such as 404 is still CURLE_OK, so it arrives with its body and no error text.
    // After a transport failure, status may still hold a code if the headers had come.
    if (result == CURLE_OK) {
      r.error.clear();
      r.body = std::move(t.body);
    } else {
      // The size refusal is tested first, because libcurl reports an abort by writeBody only as a
      // write error, which would hide the cause.
      if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) r.error = tooLargeText();
      else if (t.errorBuffer[0] != '\0') r.error = t.errorBuffer;
      else r.error = curl->easy_strerror(result);
      while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == '\r'))
        r.error.pop_back();
      r.body.clear();
    }
    r.done = true;
  }
};

HttpClient::HttpClient() : state_(std::make_unique<State>()) {}

HttpClient::~HttpClient() {
  const CurlCalls* curl = state_->curl;
  for (Transfer& t : state_->transfers) {  // only ever started with a multi handle
    // libcurl wants each easy handle taken off the multi handle before its cleanup, and the multi
    // handle closed last.
    curl->multi_remove_handle(state_->multi, t.easy);
    curl->easy_cleanup(t.easy);
    t.request->done = true;
    t.request->error = "cancelled";
  }
  for (auto* list : {&state_->faked, &state_->failed}) {
    for (auto& r : *list) {
      if (r->done) continue;
      r->done = true;
      // A request that could not start keeps the reason get() gave it.
      if (r->error.empty()) r->error = "cancelled";
    }
  }
  if (state_->multi) curl->multi_cleanup(state_->multi);
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url) {
  auto request = std::make_shared<HttpRequest>();
  request->url = url;
  if (state_->observer) state_->observer(url);
  // Tested before started(), so a run with fake answers never opens libcurl.
  if (state_->fake) {
    state_->faked.push_back(request);
    return request;
  }
  CURL* easy = state_->started() ? state_->curl->easy_init() : nullptr;
  if (!easy) {
    request->error = state_->curl ? "cannot start HTTP transfer" : "cannot open libcurl (" VELNOR_CURL_LIBRARY ")";
    state_->failed.push_back(request);
    return request;
  }
  // The Transfer must be in the list before configure(), which hands its address to libcurl. If
  // the start fails it is still the last element, so pop_back() removes the right one.
  Transfer& t = state_->transfers.emplace_back();
  t.easy = easy;
  t.request = request;
  t.maxBody = state_->maxBody;
  const bool configured = state_->configure(t);
  const CurlCalls* curl = state_->curl;
  if (!configured || curl->multi_add_handle(state_->multi, easy) != CURLM_OK) {
    // The text is copied into the request before pop_back() destroys the buffer it comes from.
    request->error = t.errorBuffer[0] ? t.errorBuffer : "cannot start HTTP transfer";
    curl->easy_cleanup(easy);
    state_->transfers.pop_back();
    state_->failed.push_back(request);
    return request;
  }
  // Kick off resolving and connecting now; the multi interface returns without waiting.
  int running = 0;
  // Finished transfers are not collected here, so even an immediate failure leaves done false
  // until poll().
  curl->multi_perform(state_->multi, &running);
  return request;
}

void HttpClient::poll() {
  // Swap first: an answer function or a completion handler may start new requests, which
  // belong to the next poll.
  auto failed = std::move(state_->failed);
  state_->failed.clear();
  for (auto& r : failed) r->done = true;

  auto faked = std::move(state_->faked);
  state_->faked.clear();
  for (auto& r : faked) {
    // Tested for each request, since the function may have been taken away after get() queued it.
    if (state_->fake) state_->fake(*r);
    else r->error = "fake answer removed";
    r->done = true;
  }

  if (!state_->multi || state_->transfers.empty()) return;
  const CurlCalls* curl = state_->curl;
  int running = 0;
  curl->multi_perform(state_->multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl->multi_info_read(state_->multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The handle and the result are copied out first, because msg is no longer valid once the
    // handle leaves the multi handle.
    CURL* easy = msg->easy_handle;
    const CURLcode result = msg->data.result;
    Transfer* t = nullptr;
    curl->easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    curl->multi_remove_handle(state_->multi, easy);
    if (t) {
      state_->finish(*t, result);
      // The easy handle goes before its Transfer, as it still points into it.
      curl->easy_cleanup(easy);
      state_->transfers.remove_if([t](const Transfer& x) { return &x == t; });
    } else {
      curl->easy_cleanup(easy);
    }
  }
}

// Requests that failed to start count until the next poll() marks them done.
std::size_t HttpClient::pending() const {
  return state_->transfers.size() + state_->faked.size() + state_->failed.size();
}

void HttpClient::setObserver(std::function<void(const std::string& url)> f) {
  state_->observer = std::move(f);
}

void HttpClient::setTimeoutSeconds(long s) { state_->timeoutSeconds = s < 0 ? 0 : s; }

void HttpClient::setMaxBodyBytes(std::size_t bytes) { state_->maxBody = bytes; }

void HttpClient::setCaCertificates(std::string pem) { state_->caPem = std::move(pem); }

void HttpClient::setFake(std::function<void(HttpRequest&)> answer) {
  state_->fake = std::move(answer);
}

}  // namespace eng
