#include "engine/backend/web/FetchHttpService.h"

#include <cstring>
#include <utility>
#include <vector>

#include <emscripten/fetch.h>

namespace eng::web {

struct FetchHttpService::State {
  std::vector<std::shared_ptr<HttpRequest>> underWay;
  std::vector<std::shared_ptr<HttpRequest>> answered;  // completed by the next poll
  std::function<void(const std::string&)> observer;
};

namespace {

// What a fetch carries back to the service, which may be gone by the time it answers.
struct Pending {
  std::weak_ptr<FetchHttpService::State> state;
  std::shared_ptr<HttpRequest> request;
};

void finished(emscripten_fetch_t* fetch) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(fetch->userData));
  if (auto st = p->state.lock()) {
    HttpRequest& r = *p->request;
    // A status of 0 is no answer at all: the network, the browser's cross-origin rule, or the
    // time limit refused it. Any other status is the server's answer, whatever it says.
    r.status = fetch->status;
    if (fetch->status == 0) {
      r.error = fetch->statusText[0] ? fetch->statusText : "no answer (network error or refused by the browser)";
    } else if (fetch->numBytes > FetchHttpService::kMaxBodyBytes) {
      r.error = "answer larger than " + std::to_string(FetchHttpService::kMaxBodyBytes) + " bytes";
    } else {
      r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    std::erase(st->underWay, p->request);
    st->answered.push_back(std::move(p->request));
  }
  emscripten_fetch_close(fetch);
}

bool httpAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

FetchHttpService::FetchHttpService() : state_(std::make_shared<State>()) {}

FetchHttpService::~FetchHttpService() {
  // The browser still answers them; the answer then finds no service and is dropped.
  for (auto& r : state_->underWay) {
    r->error = "cancelled";
    r->done = true;
  }
  for (auto& r : state_->answered) r->done = true;
}

std::shared_ptr<HttpRequest> FetchHttpService::get(const std::string& url) {
  auto r = std::make_shared<HttpRequest>();
  r->url = url;
  if (state_->observer) state_->observer(url);
  if (!httpAddress(url)) {
    r->error = "only http and https addresses are allowed";
    state_->answered.push_back(r);
    return r;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = kTimeoutMs;
  attr.onsuccess = finished;
  attr.onerror = finished;
  attr.userData = new Pending{state_, r};
  state_->underWay.push_back(r);
  emscripten_fetch(&attr, url.c_str());
  return r;
}

void FetchHttpService::poll() {
  auto done = std::exchange(state_->answered, {});
  for (auto& r : done) r->done = true;
}

std::size_t FetchHttpService::pending() const { return state_->underWay.size() + state_->answered.size(); }

void FetchHttpService::setObserver(std::function<void(const std::string& url)> f) { state_->observer = std::move(f); }

}  // namespace eng::web
