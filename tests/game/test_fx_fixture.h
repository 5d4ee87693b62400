#pragma once
// A fresh engine per test for the game's shared services: a trace that keeps every event,
// a preferences store in a temp dir, and optionally an audio device that keeps a journal.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceRecorder.h"

namespace fxtest {

// Keeps the order of plays and stops, with the pitch at each play.
struct JournalAudio : eng::AudioDevice {
  std::vector<std::string> journal;
  static std::string name(const eng::AudioSource& s) { return s.clip ? s.clip->name : "?"; }
  void play(eng::AudioSource& s) override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "@%.2f", s.pitch());
    journal.push_back("play " + name(s) + buf);
  }
  void stop(eng::AudioSource& s) override { journal.push_back("stop " + name(s)); }
  void update(eng::AudioSource&) override {}
  bool isPlaying(const eng::AudioSource&) const override { return false; }
  void release(eng::AudioSource&) override {}
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::resetProcessState();
    eng::setLogEcho(false);
    auto& e = eng::engine();
    e.trace = &rec;
    sink = eng::addLogSink([](const std::string& l) { eng::engine().record({{"kind", "log"}, {"text", l}}); });
    ASSERT_TRUE(store.open(dir.path()));
    e.store = &store;
    e.settings["language"] = "English";
  }
  void TearDown() override {
    eng::resetProcessState();  // scene objects go while their services still exist
    auto& e = eng::engine();
    eng::removeLogSink(sink);
    e.trace = nullptr;
    e.store = nullptr;
    e.audio = nullptr;
    e.settings.erase("language");
  }
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) eng::engine().frame(dt);
  }
  testsupport::TraceRecorder rec;
  testsupport::TempDir dir;
  eng::KeyValueStore store;
  int sink = 0;
};

// Runs routines and notes the messages its object receives, with the game time of each.
struct Kayitci : eng::ComponentOf<Kayitci> {
  std::vector<std::pair<std::string, double>>* journal = nullptr;
  bool onMessage(std::string_view name) override {
    if (journal) journal->emplace_back(std::string(name), eng::engine().time());
    return name == "Hareket" || name == "HareketBitti";
  }
};

}  // namespace fxtest
