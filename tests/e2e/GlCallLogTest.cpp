// One steady game frame of the plain path (the GPU's), multisampled, as the GL calls it makes:
// each is logged by swapping libepoxy's dispatch pointer for a recorder that calls on. A phone's
// tiled GPU wants the frame to start from a clear, the samples and depth dropped after the
// resolve, no wait for the GPU and no buffer made anew.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "E2eScene.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/gl/Gl.h"
#include "engine/core/Engine.h"
#include "engine/core/ProcessReset.h"
#include "engine/platform/KeyValueStore.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

struct Call {
  std::string name;
  std::vector<long> args;  // the integer arguments, and the attachments of an invalidate
};
std::vector<Call> gLog;

template <class T>
long asLong(T v) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return static_cast<long>(v);
  else
    return 0;
}

// Replaces the dispatch pointer `*Slot` with a recorder. libepoxy's first pointer is a stub
// that resolves the function and writes the real one into the slot: the slot is handed back
// for each call and the real function taken from it after.
template <auto* Slot, class R, class... A>
struct Hook {
  using Fn = R (*)(A...);
  static inline Fn real = nullptr;
  static inline const char* name = "";
  static R thunk(A... a) {
    gLog.push_back({name, {asLong(a)...}});
    *Slot = real;
    if constexpr (std::is_void_v<R>) {
      real(a...);
      real = *Slot;
      *Slot = thunk;
    } else {
      R r = real(a...);
      real = *Slot;
      *Slot = thunk;
      return r;
    }
  }
  static void install(const char* n) {
    name = std::strncmp(n, "epoxy_", 6) == 0 ? n + 6 : n;
    real = *Slot;
    *Slot = thunk;
  }
  static void remove() { *Slot = real; }
};

template <auto* Slot, class R, class... A>
Hook<Slot, R, A...> hookOf(R (*)(A...));
// `fn` arrives as libepoxy's macro made it: the dispatch pointer's own name (epoxy_glClear).
#define GL_HOOK(fn) decltype(hookOf<&fn>(fn))

// The invalidate's attachments are behind a pointer: logged as its arguments.
PFNGLINVALIDATEFRAMEBUFFERPROC gRealInvalidate = nullptr;
void GLAPIENTRY logInvalidate(GLenum target, GLsizei n, const GLenum* att) {
  Call c{"glInvalidateFramebuffer", {static_cast<long>(target)}};
  for (GLsizei i = 0; i < n; ++i) c.args.push_back(static_cast<long>(att[i]));
  gLog.push_back(c);
  epoxy_glInvalidateFramebuffer = gRealInvalidate;
  gRealInvalidate(target, n, att);
  gRealInvalidate = epoxy_glInvalidateFramebuffer;
  epoxy_glInvalidateFramebuffer = logInvalidate;
}

#define GL_HOOKS(X)                                                                                                         \
  X(glClear) X(glBindFramebuffer) X(glBlitFramebuffer) X(glDrawArrays) X(glDrawElements) X(glDrawElementsInstanced)         \
  X(glFinish) X(glClientWaitSync) X(glFenceSync) X(glGenBuffers) X(glGenTextures) X(glGenFramebuffers) X(glGenRenderbuffers) \
  X(glGenVertexArrays) X(glDeleteBuffers) X(glDeleteTextures) X(glDeleteFramebuffers) X(glDeleteRenderbuffers)              \
  X(glTexImage2D) X(glRenderbufferStorage) X(glRenderbufferStorageMultisample)

void startLog() {
  gLog.clear();
#define INSTALL(fn) GL_HOOK(fn)::install(#fn);
  GL_HOOKS(INSTALL)
#undef INSTALL
  gRealInvalidate = epoxy_glInvalidateFramebuffer;
  epoxy_glInvalidateFramebuffer = logInvalidate;
}

void stopLog() {
#define REMOVE(fn) GL_HOOK(fn)::remove();
  GL_HOOKS(REMOVE)
#undef REMOVE
  epoxy_glInvalidateFramebuffer = gRealInvalidate;
}

bool isDraw(const Call& c) { return c.name.rfind("glDraw", 0) == 0; }

TEST(GlCallLog, ASteadyPlainFrameClearsFirstDropsItsSamplesAndNeverWaits) {
  constexpr int kFrame = 150;
  eng::resetProcessState();
  velnor::registerScenes();
  const testsupport::TempDir folder("gl-log");
  const std::string& dir = folder.path();
  std::vector<Call> frame;
  int counted = -1;
  {
    eng::KeyValueStore store;
    ASSERT_TRUE(store.open(dir));
    eng::engine().store = &store;
    eng::sdl::WindowOptions o;
    o.firstScene = "Oyun";
    o.renderPath = eng::gl::RenderPath::Plain;
    o.samples = 4;
    // A screenshot run steps by 1/60 s and, unlike a benchmark, waits for nothing.
    o.screenshotPath = dir + "/shot.png";
    o.screenshotFrame = kFrame + 3;
    // From the start of the frame to the start of the next: its update, rendering and swap.
    o.beforeFrame = [&](int f) {
      if (f == kFrame) startLog();
      if (f == kFrame + 1) {
        stopLog();
        frame = gLog;
      }
    };
    o.afterFrame = [&](int f, const eng::gl::FrameDraws& d) {
      if (f == kFrame) counted = d.total();
    };
    EXPECT_EQ(eng::sdl::run(o), 0);
    eng::resetProcessState();
    eng::engine().store = nullptr;
  }

  ASSERT_FALSE(frame.empty());
  const auto named = [&](const std::string& n) {
    return std::count_if(frame.begin(), frame.end(), [&](const Call& c) { return c.name == n; });
  };
  const auto firstDraw = std::find_if(frame.begin(), frame.end(), isDraw);
  ASSERT_NE(firstDraw, frame.end());
  // A clear of colour and depth before anything is drawn.
  const auto clear = std::find_if(frame.begin(), firstDraw, [](const Call& c) { return c.name == "glClear"; });
  ASSERT_NE(clear, firstDraw) << "no clear before the first draw";
  EXPECT_EQ(clear->args[0] & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // One resolve, after the last draw, then the samples and their depth invalidated on the
  // multisampled target the resolve read.
  EXPECT_EQ(named("glBlitFramebuffer"), 1);
  const auto blit = std::find_if(frame.begin(), frame.end(), [](const Call& c) { return c.name == "glBlitFramebuffer"; });
  ASSERT_NE(blit, frame.end());
  EXPECT_TRUE(std::none_of(blit, frame.end(), isDraw)) << "a draw after the resolve";
  long readFb = -1, boundFb = -1;
  for (auto it = frame.begin(); it != blit; ++it)
    if (it->name == "glBindFramebuffer" && (it->args[0] == GL_READ_FRAMEBUFFER || it->args[0] == GL_FRAMEBUFFER)) readFb = it->args[1];
  EXPECT_GT(readFb, 0) << "the resolve reads the window";
  bool invalidated = false;
  for (auto it = blit; it != frame.end(); ++it) {
    if (it->name == "glBindFramebuffer" && it->args[0] != GL_READ_FRAMEBUFFER) boundFb = it->args[1];
    if (it->name == "glInvalidateFramebuffer" && boundFb == readFb) {
      const auto& a = it->args;
      invalidated = std::find(a.begin() + 1, a.end(), GL_COLOR_ATTACHMENT0) != a.end() &&
                    std::find(a.begin() + 1, a.end(), GL_DEPTH_ATTACHMENT) != a.end();
    }
  }
  EXPECT_TRUE(invalidated) << "the multisampled colour and depth are not invalidated after the resolve";
  // Nothing waits for the GPU, and nothing is made or dropped.
  for (const char* n : {"glFinish", "glClientWaitSync", "glFenceSync", "glGenBuffers", "glGenTextures", "glGenFramebuffers",
                        "glGenRenderbuffers", "glGenVertexArrays", "glDeleteBuffers", "glDeleteTextures", "glDeleteFramebuffers",
                        "glDeleteRenderbuffers", "glTexImage2D", "glRenderbufferStorage", "glRenderbufferStorageMultisample"})
    EXPECT_EQ(named(n), 0) << n;
  // The draws the renderer counts are the draws it makes, and few.
  const long draws = std::count_if(frame.begin(), frame.end(), isDraw);
  EXPECT_EQ(draws, counted);
  EXPECT_LE(draws, 30);
}

}  // namespace
