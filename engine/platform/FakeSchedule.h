#pragma once
#include <functional>
#include <map>

#include "engine/core/Engine.h"

namespace eng {

// The test fakes' answers by frame: due work goes through the engine's frame queue at the
// start of its frame, the way a real service's answers arrive.
class FakeSchedule {
 public:
  // Runs `fn` `frames` frames after the one being run (at least the next one).
  void after(int frames, std::function<void()> fn) {
    const int now = engine().frameCount() < 0 ? 0 : engine().frameCount();
    due_.emplace(now + (frames < 1 ? 1 : frames), std::move(fn));
  }
  // Called before frame `frame` runs.
  void beginFrame(int frame) {
    while (!due_.empty() && due_.begin()->first <= frame) {
      engine().frameQueue().post(std::move(due_.begin()->second));
      due_.erase(due_.begin());
    }
  }

 private:
  std::multimap<int, std::function<void()>> due_;
};

}  // namespace eng
