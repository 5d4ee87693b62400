// Recording a game costs no allocation in a frame: the recorder makes its room when the game
// starts. Its own program, since it counts every operator new of the process.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayRecorder.h"

namespace {
// Constant-initialised, so it is ready even for allocations made by static constructors.
std::atomic<long> allocations{0};
}  // namespace

// The default array and nothrow forms call this one, so they are counted too.
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory, so a zero size asks for one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Spinner : eng::ComponentOf<Spinner> {
  float angle = 0.0f;
  void update() override { angle += eng::deltaTime(); }
};

TEST(ReplayRecorder, ASteadyFrameOfRecordingAllocatesNothing) {
  eng::resetProcessState();
  auto& e = eng::engine();
  e.registerScene("Steady", [] { eng::createObject("Spinner").addComponent<Spinner>(); });
  e.loadScene("Steady");
  eng::ReplayRecorder rec;
  int digest = 0;
  const long atStart = allocations.load();
  // The digest changes on every seventh call: calls 1 to 6 give 0, calls 7 to 13 give 1.
  rec.start([&] { return static_cast<uint32_t>(++digest / 7); }, {});
  EXPECT_GT(allocations.load(), atStart) << "the room is made when the game starts";
  auto& in = eng::input();
  auto frameWithInput = [&](int f) {
    // The key flips every frame and a pointer event joins it, so 1260 frames queue 2520 events,
    // above the 2000 asked for below.
    in.queueKey(eng::Key::Left, f % 2 == 0);
    in.queuePointer(f % 30 == 0 ? 0 : f % 30 == 29 ? 2 : 1, {static_cast<float>(f), 100.0f});
    e.frame(f % 3 ? 0.016f : 0.017f);
  };
  // Sixty frames of warm-up keep one-time allocations out of the count.
  for (int f = 0; f < 60; ++f) frameWithInput(f);
  const long before = allocations.load();
  for (int f = 60; f < 1260; ++f) frameWithInput(f);
  EXPECT_EQ(allocations.load() - before, 0) << "allocations in 1200 recorded frames";
  EXPECT_EQ(rec.replay().frames(), 1260);
  EXPECT_GT(rec.replay().events.size(), 2000u);
  rec.stop();
  eng::resetProcessState();
}

}  // namespace
