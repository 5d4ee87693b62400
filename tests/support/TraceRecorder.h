#pragma once
// Reading what a run wrote to the engine's trace, and a sink that keeps it all.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace testsupport {

// The events of a run, in the words the tests use.
struct TraceEvents {
  std::vector<nlohmann::json> events;

  std::vector<nlohmann::json> of(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
      if (e.value("kind", "") == kind) out.push_back(e);
    return out;
  }
  // `key` of every event of `kind`, in order.
  std::vector<std::string> field(const std::string& kind, const std::string& key) const {
    std::vector<std::string> out;
    for (auto& e : of(kind)) out.push_back(e.at(key).get<std::string>());
    return out;
  }
  static bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> logs() const { return field("log", "text"); }
  bool logged(const std::string& part) const { return anyContains(logs(), part); }
  std::vector<std::string> scenes() const { return field("scene", "name"); }
  // The frame the scene was first loaded in, -1 when it never was.
  int sceneFrame(const std::string& name) const {
    for (auto& e : of("scene"))
      if (e["name"] == name) return e["frame"].get<int>();
    return -1;
  }
  bool loaded(const std::string& scene) const { return sceneFrame(scene) >= 0; }
  std::vector<std::string> music() const { return field("music", "action"); }
  std::vector<std::string> urls() const { return field("http", "url"); }
  bool quit() const { return !of("quit").empty(); }
  // Cues by the clip names played.
  std::vector<std::string> clips() const { return field("cue", "name"); }
  bool played(const std::string& part) const { return anyContains(clips(), part); }
  // "name@pitch" for every cue, in order.
  std::vector<std::string> clipsWithPitch() const {
    std::vector<std::string> out;
    for (auto& e : of("cue")) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "@%.2f", e["pitch"].get<double>());
      out.push_back(e["name"].get<std::string>() + buf);
    }
    return out;
  }
};

// A trace sink that keeps every event, to read as it goes.
struct TraceRecorder : eng::TraceSink, TraceEvents {
  void record(const nlohmann::json& e) override { events.push_back(e); }
};

}  // namespace testsupport
