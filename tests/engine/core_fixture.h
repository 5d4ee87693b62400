/*
 * Gives each engine test a clean process state and a recorder hooked to the shared engine. Log
 * lines go through a sink into that same recorder, so a test reads logs and engine events as one
 * stream. The probe component journals its callbacks as "tag:what", which lets tests compare exact
 * orders.
 */
#pragma once
// A fresh engine per test, with a trace that keeps every event.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/TraceRecorder.h"

namespace coretest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::resetProcessState();
    eng::setLogEcho(false);
    eng::engine().trace = &rec;
    sink = eng::addLogSink([](const std::string& l) { eng::engine().record({{"kind", "log"}, {"text", l}}); });
  }
  void TearDown() override {
    // The engine outlives the fixture, so neither the sink nor the pointer to `rec` may stay
    // behind.
    eng::resetProcessState();
    eng::removeLogSink(sink);
    eng::engine().trace = nullptr;
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) eng::engine().frame(dt);
  }
  testsupport::TraceRecorder rec;
  int sink = 0;
};

// A component that writes what happens to it into a shared journal.
struct Probe : eng::ComponentOf<Probe> {
  std::vector<std::string>* journal = nullptr;
  std::string tag;
  int updates = 0;
  void note(const std::string& what) {
    // Callbacks that come before a test has set the journal are dropped.
    if (journal) journal->push_back(tag + ":" + what);
  }
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void update() override { ++updates; }
  void onPointerDown() override { note("down"); }
  void onPointerUp() override { note("up"); }
  void onPointerClick() override { note("click"); }
  void onAppPause(bool p) override { note(p ? "pause" : "resume"); }
  bool onMessage(std::string_view name) override {
    if (name == "Ping") {
      note("ping");
      // True marks the message as taken, which is what sendMessage counts.
      return true;
    }
    return false;
  }
};

}  // namespace coretest
