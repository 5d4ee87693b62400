#pragma once
// A local score server and a real HTTP client wired into the engine, with a preferences
// store, for a window test; unwired again (after a process reset) when the object goes.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <httplib.h>

#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/ThreadedHttpServer.h"

namespace e2e {

class LocalScoreServer {
 public:
  LocalScoreServer(std::unique_ptr<httplib::Server> routes, eng::KeyValueStore& store, const std::string& deviceId)
      : http_(std::move(routes)) {
    auto& e = eng::engine();
    e.store = &store;
    e.http = &client_;
    e.settings["server"] = http_.base();
    e.settings["device-id"] = deviceId;
  }
  ~LocalScoreServer() {
    eng::resetProcessState();
    auto& e = eng::engine();
    e.store = nullptr;
    e.http = nullptr;
    e.settings.clear();
  }
  LocalScoreServer(const LocalScoreServer&) = delete;
  LocalScoreServer& operator=(const LocalScoreServer&) = delete;

  bool ok() const { return http_.ok(); }

  // Called at the start of a frame: every answer lands in the frame after its request,
  // however fast the frames run.
  void awaitAnswers() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client_.pending() > 0 && std::chrono::steady_clock::now() < until) {
      client_.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  testsupport::ThreadedHttpServer http_;
  eng::HttpClient client_;  // after the server: it goes first, closing its connections
};

}  // namespace e2e
