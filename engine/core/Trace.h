#pragma once
#include <nlohmann/json_fwd.hpp>

namespace eng {

// Receives what a run did, one event at a time: cues, music, vibrations, log lines,
// scene loads, HTTP requests, quit. The engine adds "frame" before handing it on.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void record(const nlohmann::json& event) = 0;
};

}  // namespace eng
