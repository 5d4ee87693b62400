#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 (emcc 3.1.6) has the coroutine types only under std::experimental, which clang
// still accepts for C++20 coroutines.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <functional>
#include <utility>

#include "engine/core/FramePool.h"

namespace eng {

// A timed routine: a C++20 coroutine stepped by the frame loop. Build one by writing a
// function that returns Routine and uses co_await nextFrame() / waitSeconds(s) /
// waitUntil(cond); start it with Component::startRoutine. Parameters are taken by value:
// the routine outlives the call that built it.
class Routine {
 public:
  enum class Wait { NextFrame, Seconds, Until };

  struct promise_type {
    Wait wait = Wait::NextFrame;
    double seconds = 0.0;  // remaining game time for Wait::Seconds
    std::function<bool()> until;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routine frames come from the frame pool: starting one in a steady game allocates nothing.
    static void* operator new(std::size_t bytes) { return poolAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { poolFree(p, bytes); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  // Runs the routine up to its next wait.
  void resume() {
    if (h_ && !h_.done()) h_.resume();
  }

 private:
  Handle h_;
};

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::NextFrame; }
  void await_resume() const noexcept {}
};
struct SecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::Wait::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
struct UntilAwaiter {
  std::function<bool()> cond;
  bool await_ready() const { return cond(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = Routine::Wait::Until;
    h.promise().until = std::move(cond);
  }
  void await_resume() const noexcept {}
};

// Resume in the next frame.
inline NextFrameAwaiter nextFrame() { return {}; }
// Resume in the first frame at which `seconds` of game time have passed since now.
inline SecondsAwaiter waitSeconds(double seconds) { return {seconds}; }
// Resume in the first frame (checked from the next one) in which cond() holds; returns at
// once when it already holds. g++ 12 may destroy temporaries of a co_await expression
// twice: when the condition captures owning objects (a shared_ptr), name the awaiter
// first: `auto w = eng::waitUntil(...); co_await w;`.
inline UntilAwaiter waitUntil(std::function<bool()> cond) { return {std::move(cond)}; }

}  // namespace eng
