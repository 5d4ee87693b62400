#include "engine/backend/sdl/SdlApp.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <chrono>
#include <cmath>
#include <thread>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/backend/sdl/AdOverlay.h"
#include "engine/backend/sdl/HeapTrim.h"
#include "engine/backend/sdl/SdlAssets.h"
#include "engine/backend/sdl/FrameStats.h"
#include "engine/backend/sdl/SdlSystem.h"
#include "engine/backend/sdl/gl/ProgramCache.h"
#include "engine/backend/sdl/gl/Renderer.h"
#include "engine/backend/sdl/openal/OpenAlDevice.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AssetFolder.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/CryptoLibrary.h"
#include "engine/platform/CurlLibrary.h"
#endif
#include "engine/platform/TraceFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace eng::sdl {

namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  gl::GlFlavour flavour = gl::GlFlavour::Core33;
  gl::RenderPath path = gl::RenderPath::Plain;
  int samples = 0;
};

// The context goes before its window. Clearing both pointers lets openWindow retry with the same
// Window, and makes a second call harmless.
void closeWindow(Window& w) {
  if (w.context) SDL_GL_DeleteContext(w.context);
  if (w.window) SDL_DestroyWindow(w.window);
  w.context = nullptr;
  w.window = nullptr;
}

// OpenGL 3.3 core first, OpenGL ES 3.0 when the driver has no core profile. One window and
// one context, never multisampled itself: whether multisampling pays is only known once the
// context tells what renders, and then the renderer draws into a multisampled target of its
// own (the plain path on a GPU) or straight to the window (a software rasteriser pays about
// five times the frame time for it, and takes the kept path).
bool openWindow(const WindowOptions& o, Window& w) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // VELNOR_GL=es tries the phone's flavour first, to check it on a desktop.
  const char* glEnv = SDL_getenv("VELNOR_GL");
  bool esFirst = glEnv && SDL_strcmp(glEnv, "es") == 0;
  const gl::GlFlavour core = gl::GlFlavour::Core33, es = gl::GlFlavour::Es30;
  for (auto flavour : {esFirst ? es : core, esFirst ? core : es}) {
    SDL_GL_ResetAttributes();
    if (flavour == gl::GlFlavour::Core33) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    } else {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    if (!w.window) {
      w.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
      if (!w.window) return false;
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
      // The window is kept for the next flavour unless the driver tied it to this one.
      SDL_DestroyWindow(w.window);
      w.window = nullptr;
      continue;
    }
    w.flavour = flavour;
    // The one place that picks the render path, from what renders (or the option).
    w.path = gl::choosePath(o.renderPath);
    // Multisampling on the plain path on a GPU, 4x; VELNOR_MSAA=N (or the option) forces N
    // samples on the plain path either way. The kept path never multisamples.
    const char* msaaEnv = SDL_getenv("VELNOR_MSAA");
    w.samples = o.samples ? *o.samples : msaaEnv ? SDL_atoi(msaaEnv) : gl::softwareRenderer() ? 0 : 4;
    w.samples = w.path == gl::RenderPath::Kept ? 0 : std::clamp(w.samples, 0, 16);
    return true;
  }
  return false;
}

// Keys without a counterpart give nullopt, and handle() drops them.
std::optional<Key> mapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    default: return std::nullopt;
  }
}

// The file pictures the first frames are likely to upload, none decoded yet: those the scene's
// active objects show, then the others loaded with the scene (a game's palette), at most 64 in
// all (a folder of pictures loaded for a list is not for the first frames).
std::vector<TexturePtr> picturesAhead() {
  constexpr size_t kMost = 64;
  std::vector<TexturePtr> out;
  auto add = [&](const TexturePtr& t) {
    if (out.size() < kMost && t && !t->decoded() && t->gpuGeneration < 0 && std::find(out.begin(), out.end(), t) == out.end())
      out.push_back(t);
  };
  for (auto* r : findAll<MeshRenderer>())
    if (r->isActiveAndEnabled()) add(r->material.mainTexture);
  for (auto* p : findAll<ParticleSystem>())
    if (p->isActiveAndEnabled()) add(p->material.mainTexture);
  for (auto* i : findAll<Image>())
    if (i->isActiveAndEnabled() && i->sprite) add(i->sprite->texture);
  for (auto& t : undecodedTextures()) add(t);
  return out;
}

// Polled once a frame by run() to switch SDL's text input on and off. A field that still has focus
// but is inactive or disabled doesn't count.
bool anyFieldFocused() {
  return findFirst<InputField>([](InputField& f) { return f.focused && f.isActiveAndEnabled(); }) != nullptr;
}

}  // namespace

struct SdlApp::State {
  explicit State(WindowOptions o) : o(std::move(o)) {}
  void handle(const SDL_Event& ev);
  glm::vec2 toPixels(float wx, float wy) const;
  void setPaused(bool p);
  // An advert covers the game: no frames, no sound until it is closed.
  void holdForAdvert(bool on);
  // Sleeps until the next frame is due, unless the swap already waited for the display.
  void pace();
  // The steps of a frame, in order (see step()).
  float frameTime(std::chrono::steady_clock::time_point now);
  void update(float dt);
  // `skip`: nothing drawn (the window keeps its picture), the frame still counted.
  void draw(int frame, std::chrono::steady_clock::time_point now, bool skip);
  // The screenshot, the swap; false when the run ends with the screenshot.
  bool present(int frame, bool skip);
  // What follows the swap: the benchmark's figures, text input and the screen saver as the
  // game wants them, the wait for the next frame. False when the app should end.
  bool afterFrame(int frame);

  WindowOptions o;
  bool fixedStep = false;
  bool sdlUp = false, ttfUp = false, done = false;
  int rc = 0;
  Window w_;
  gl::Renderer renderer_;
  AdOverlay advert_;
  bool heldForAdvert_ = false;
  std::unique_ptr<al::OpenAlDevice> audio;
  // The sound device opens on a thread of its own while the window and its context come up.
  std::future<al::OpenAlDevice::Opened> audioOpening;
  std::vector<std::future<void>> librariesOpening;  // waited for at shutdown
  std::optional<TraceFile> trace;
  std::optional<TraceScope> traceScope;
  FrameStats stats;
  bool running_ = true;
  bool focused_ = true, minimized_ = false, paused_ = false;
  bool textInput = false, screenSaverOff = false;
  bool vsync = false;
  std::optional<SDL_FingerID> finger_;
  std::optional<glm::vec2> mouse_;  // hovering mouse, pixels y up
  bool mouseHeld_ = false;
  int frame = 0, dw = 0, dh = 0;
  double carry = 0.0;  // seconds not yet handed to the game (under a millisecond)
  using Clock = std::chrono::steady_clock;
  static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  Clock::time_point start, last, nextFrame;
  // Benchmark: the warm-up frames are left out of the whole-run figures.
  static constexpr int kWarmUpFrames = 120;
  HeapTrim heapTrim;
  Clock::time_point steadyStart;
  double cpuAtSteady = 0.0;
  uint64_t allocsAtSteady = 0, oursAtSteady = 0;
  void benchFrameDone(int frame);
};

glm::vec2 SdlApp::State::toPixels(float wx, float wy) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(w_.window, &ww, &wh);
  SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
  float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
  float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
  // The middle of the window pixel, in drawable pixels with the origin bottom-left.
  return {(wx + 0.5f) * sx, static_cast<float>(dh) - (wy + 0.5f) * sy};
}

void SdlApp::State::setPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  engine().appPause(p);
  if (auto* a = engine().audio) a->pauseAll(p || heldForAdvert_);
}

void SdlApp::State::holdForAdvert(bool on) {
  if (on == heldForAdvert_) return;
  heldForAdvert_ = on;
  if (auto* a = engine().audio) a->pauseAll(on || paused_);
}

void SdlApp::State::handle(const SDL_Event& ev) {
  // The input under an advert is the advert's.
  if (advert_.handle(ev, w_.window)) return;
  auto& in = input();
  switch (ev.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (ev.key.repeat) {
        // A held key repeats only for text editing (Backspace); play keys see one press.
        if (auto k = mapKey(ev.key.keysym.sym); k && ev.type == SDL_KEYDOWN) in.queueKeyRepeat(*k);
        break;
      }
      if (auto k = mapKey(ev.key.keysym.sym)) in.queueKey(*k, ev.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT: in.queueText(ev.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as synthetic mouse events; the finger events below handle them.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouseHeld_ = ev.type == SDL_MOUSEBUTTONDOWN;
      mouse_ = toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
      in.queuePointer(mouseHeld_ ? 0 : 2, *mouse_);
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
      in.queuePointer(1, *mouse_);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down is the pointer until it lifts; positions come normalised.
      if (ev.type == SDL_FINGERDOWN && !finger_) finger_ = ev.tfinger.fingerId;
      if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
      int dw = 1, dh = 1;
      SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
      glm::vec2 p{ev.tfinger.x * static_cast<float>(dw), (1.0f - ev.tfinger.y) * static_cast<float>(dh)};
      int phase = ev.type == SDL_FINGERDOWN ? 0 : ev.type == SDL_FINGERUP ? 2 : 1;
      in.queuePointer(phase, p);
      if (phase == 2) finger_.reset();
      mouse_.reset();
      break;
    }
    case SDL_WINDOWEVENT:
      // Windows opened and closed while probing the driver leave events behind.
      if (ev.window.windowID != SDL_GetWindowID(w_.window)) break;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
        case SDL_WINDOWEVENT_LEAVE: mouse_.reset(); break;
        case SDL_WINDOWEVENT_CLOSE: running_ = false; break;
        default: break;
      }
      setPaused(!focused_ || minimized_);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The context lost its objects (a phone's app switch can do that): build them again
      // from what the CPU keeps.
      if (!renderer_.init(w_.flavour, w_.samples, w_.path)) log("the renderer could not be rebuilt");
      if (!advert_.init(w_.flavour)) log("the advert screen could not be rebuilt");
      break;
    case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; setPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; setPaused(!focused_); break;
    default: break;
  }
}

SdlApp::SdlApp(WindowOptions options) : s_(std::make_unique<State>(std::move(options))) {}

SdlApp::~SdlApp() { shutdown(); }

bool SdlApp::init() {
  State& st = *s_;
  const WindowOptions& o = st.o;
  st.fixedStep = !o.screenshotPath.empty() || o.benchFrames > 0;
  if (o.benchFrames > 0) st.stats.reserve(static_cast<size_t>(o.benchFrames));
  auto fail = [&st](const std::string& why, int rc) {
    std::cerr << why << "\n";
    st.rc = rc;
    return false;
  };
#ifdef __EMSCRIPTEN__
  // No threads in the page: the sound device opens where it is first waited for.
  st.audioOpening = std::async(std::launch::deferred, al::OpenAlDevice::openContext);
#else
  st.audioOpening = std::async(std::launch::async, al::OpenAlDevice::openContext);
#endif
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
#ifdef __ANDROID__
  // The APK's assets are no files: they are read through SDL.
  setAssetReader([](const std::string& p, std::string* err) { return readAssetWithRWops(p, err); });
#endif
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    if (!st.fixedStep) return fail(std::string("cannot open a window: ") + SDL_GetError(), 1);
    // A screenshot or benchmark needs no display: render through EGL off screen.
    log(std::string("no display (") + SDL_GetError() + "), rendering off screen");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
      return fail(std::string("cannot open a window: ") + SDL_GetError(), 1);
  }
  st.sdlUp = true;
  TTF_Init();  // for the whole run: the renderer's text cache opens its fonts through it
  st.ttfUp = true;

  if (!openWindow(o, st.w_))
    return fail(std::string("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError(), 1);
  // Vsync paces the frames where the display has it; elsewhere (off-screen drivers, a driver
  // that ignores the swap interval) pace() sleeps until the next frame is due.
  st.vsync = !st.fixedStep && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1 &&
             SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") != 0 && SDL_strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0;
  if (st.fixedStep) SDL_GL_SetSwapInterval(0);
  log(std::string("GL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " + gl::renderPathName(st.w_.path) + " path" +
      (st.w_.samples ? ", " + std::to_string(st.w_.samples) + "x MSAA" : ""));
  const std::string cache = cacheDirectory("velnor");
  gl::ProgramCache::configure(cache.empty() ? cache : cache + "/programs");
  st.renderer_.setWholeFrames(o.wholeFrames);
  if (!st.renderer_.init(st.w_.flavour, st.w_.samples, st.w_.path))
    return fail("the renderer could not be set up (see the log)", 1);
  // A window given parts of a back buffer that is never swapped has no vsync to wait for.
  if (st.renderer_.presentsItself()) st.vsync = false;
  if (!st.advert_.init(st.w_.flavour))
    log("the advert screen could not be set up (adverts will not show)");
  else if (o.adNetwork)
    o.adNetwork->setScreen(&st.advert_);

  auto& e = engine();
  if (!o.tracePath.empty()) {
    st.trace.emplace(o.tracePath);
    if (!st.trace->ok()) return fail("cannot write trace file " + o.tracePath, 2);
    st.traceScope.emplace(*st.trace, e.http);
  }
  st.audio = al::OpenAlDevice::open(st.audioOpening.get());
  e.audio = st.audio.get();

  SDL_StopTextInput();
  SDL_EnableScreenSaver();

  st.dw = o.width, st.dh = o.height;
  SDL_GL_GetDrawableSize(st.w_.window, &st.dw, &st.dh);
  e.screenWidth = st.dw;
  e.screenHeight = st.dh;
  loadScene(o.firstScene.empty() ? engine().startScene : o.firstScene);
  // The scene's pictures are decoded behind the first frame, which shows none of them.
  st.renderer_.context().textures.prefetch(picturesAhead());
  st.start = st.last = st.nextFrame = State::Clock::now();
  return true;
}

bool SdlApp::step() {
  State& st = *s_;
  if (st.done || !st.w_.context) return false;
  const int frame = st.frame++;
  if (st.o.beforeFrame) st.o.beforeFrame(frame);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) st.handle(ev);
  if (!st.running_) return false;
  const auto t = State::Clock::now();
  const float dt = st.frameTime(t);
  SDL_GL_GetDrawableSize(st.w_.window, &st.dw, &st.dh);
  engine().screenWidth = st.dw;
  engine().screenHeight = st.dh;
  // The first frame shows the scene's backdrop alone, which is there once the scene is built:
  // it is drawn before the scene's first update (its set-ups open sounds, music and
  // pictures), which runs behind its swap.
  const bool updateFirst = frame > 0;
  const auto t0 = State::Clock::now();
  const uint64_t loads = engine().sceneLoads();
  if (updateFirst) st.update(dt);
  // A frame that ended with a scene load would show the new scene as built, before its
  // set-ups hide what they hide and write what they write (panels, captions, counts): the
  // window keeps the last picture for that frame instead.
  const bool unset = updateFirst && engine().sceneLoads() != loads;
  const auto t1 = State::Clock::now();
  st.draw(frame, t, unset);
  if (st.o.benchFrames > 0) {
    const auto t2 = State::Clock::now();
    st.stats.updateMs.push_back(State::seconds(t1 - t0) * 1000.0);
    st.stats.renderMs.push_back(State::seconds(t2 - t1) * 1000.0);
  }
  if (!st.present(frame, unset)) return false;
  if (!updateFirst) st.update(dt);
  return st.afterFrame(frame);
}

float SdlApp::State::frameTime(Clock::time_point t) {
  // The game steps by whole milliseconds, the part of a millisecond carried to the next
  // frame: a recorded game's frame times are then a handful of values that compress to a
  // few bits a frame, and the clock still keeps time.
  float dt = 1.0f / 60.0f;
  if (!fixedStep) {
    const double elapsed = std::clamp(seconds(t - last), 0.0, 0.1) + carry;
    const double ms = std::floor(elapsed * 1000.0);
    carry = elapsed - ms / 1000.0;
    dt = static_cast<float>(ms) / 1000.0f;
  }
  last = t;
  return dt;
}

void SdlApp::State::update(float dt) {
  if (advert_.active())
    advert_.advance(dt);
  else
    engine().step(dt);
  holdForAdvert(advert_.active());
  if (audio) audio->pump();
}

void SdlApp::State::draw(int f, Clock::time_point t, bool skip) {
  if (minimized_ && !fixedStep) return;
  if (skip) {
    if (o.afterFrame) o.afterFrame(f, gl::FrameDraws{});  // nothing drawn
    return;
  }
  if (advert_.active()) {
    advert_.draw(renderer_.context().texts, dw, dh);
    renderer_.invalidate();
  } else {
    renderer_.render(dw, dh, static_cast<float>(fixedStep ? f / 60.0 : seconds(t - start)), mouseHeld_ ? std::nullopt : mouse_);
  }
  // A benchmark's render time is the driver's work too (only a benchmark waits for it).
  if (o.benchFrames > 0) glFinish();
  if (o.afterFrame) o.afterFrame(f, renderer_.draws());
  if (o.benchFrames > 0) {
    stats.screenPixels = dw * dh;
    stats.addDraws(renderer_.draws());
  }
}

bool SdlApp::State::present(int f, bool skip) {
  if (!o.screenshotPath.empty() && f + 1 == std::max(o.screenshotFrame, 1)) {
    if (!gl::saveScreenshot(o.screenshotPath, dw, dh)) {
      std::cerr << "cannot write screenshot " << o.screenshotPath << "\n";
      rc = 1;
    }
    if (o.benchFrames <= f + 1) return false;
  }
  if (skip) return true;
  if (!renderer_.present(dw, dh)) SDL_GL_SwapWindow(w_.window);
  renderer_.frameSubmitted();
  return true;
}

bool SdlApp::State::afterFrame(int f) {
  // What the prefetch decoded for the first half second and nothing took is let go before the
  // first trim gives freed memory back.
  if (f == 29) renderer_.context().textures.endPrefetch();
  // The network's and the hashes' libraries open on threads of their own once the first three
  // frames are out: those bring the driver's programs in, which look their symbols up through
  // the dynamic linker, and an opening library holds its lock (about 10 ms of the second frame).
  // A scene that asks for them sooner opens them where it asks.
#ifndef __EMSCRIPTEN__
  if (f == 2) {
    librariesOpening.push_back(openCurlAhead());
    librariesOpening.push_back(openCryptoAhead());
  }
#endif
  if (o.benchFrames > 0) benchFrameDone(f);
  heapTrim.frame(f);
  if (o.benchFrames > 0 && f + 1 >= o.benchFrames) return false;
  auto& e = engine();
  if (e.quitRequested()) return false;
  const bool wantText = anyFieldFocused();
  if (wantText != textInput) {
    textInput = wantText;
    if (wantText)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  if (e.keepScreenOn != screenSaverOff) {
    screenSaverOff = e.keepScreenOn;
    if (screenSaverOff)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }
  // A benchmark keeps the game's frame rate (with a fixed step, so its frames repeat). The
  // first frame is the backdrop alone: the full picture follows at once, no frame later.
  if (f == 0)
    nextFrame = Clock::now();
  else if (!fixedStep || o.benchFrames > 0)
    pace();
  return true;
}

namespace {
double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
// The preloaded counter of the benchmark script, when there is one.
using AllocCounts = void (*)(uint64_t*, uint64_t*);
AllocCounts allocCounter() {
#ifdef __EMSCRIPTEN__
  return nullptr;  // a page has no preloaded libraries (and dlsym would abort it)
#else
  return reinterpret_cast<AllocCounts>(dlsym(RTLD_DEFAULT, "velnor_alloc_counts"));
#endif
}
double anonymousMegabytes() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string key;
  double kb = -1;
  while (in >> key) {
    if (key == "Anonymous:") {
      in >> kb;
      break;
    }
    std::getline(in, key);
  }
  return kb < 0 ? -1.0 : kb / 1024.0;
}
}  // namespace

void SdlApp::State::benchFrameDone(int f) {
  if (f == 0) {
    // The launcher's clock reading just before it started the program (CLOCK_REALTIME, ns).
    if (const char* t0 = SDL_getenv("VELNOR_LAUNCH_NS")) {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      const double now = static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
      stats.launchToFirstFrameMs = (now - std::strtod(t0, nullptr)) / 1e6;
    }
  }
  const int warmUp = std::min(kWarmUpFrames, std::max(o.benchFrames / 4, 1));
  if (f + 1 == warmUp) {
    steadyStart = Clock::now();
    cpuAtSteady = processCpuSeconds();
    if (auto counts = allocCounter()) counts(&allocsAtSteady, &oursAtSteady);
    stats.draws.clear(), stats.sceneDraws.clear(), stats.uiDraws.clear();
  }
  if (f + 1 == o.benchFrames) {
    stats.steadyFrames = o.benchFrames - warmUp;
    stats.cpuSeconds = processCpuSeconds() - cpuAtSteady;
    stats.wallSeconds = std::chrono::duration<double>(Clock::now() - steadyStart).count();
    if (auto counts = allocCounter()) {
      uint64_t all = 0, ours = 0;
      counts(&all, &ours);
      stats.allocsTotal = static_cast<long long>(all - allocsAtSteady);
      stats.allocsOurs = static_cast<long long>(ours - oursAtSteady);
    }
    stats.anonymousMb = anonymousMegabytes();
  }
}

void SdlApp::State::pace() {
#ifdef __EMSCRIPTEN__
  return;  // the browser calls each frame when the display wants one
#endif
  // The game's frame rate, and a slow idle while minimised (then vsync may not wait at all).
  int fps = engine().targetFrameRate > 0 ? engine().targetFrameRate : 60;
  auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minimized_ ? 0.1 : 1.0 / fps));
  auto now = Clock::now();
  if (vsync && !minimized_) {
    nextFrame = now;
    return;
  }
  nextFrame += budget;
  // Fell behind by more than a frame (a slow frame, a stop in a debugger): start afresh
  // instead of racing to catch up.
  if (nextFrame < now - budget) nextFrame = now;
  if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
}

void SdlApp::setHidden(bool hidden) {
  State& st = *s_;
  st.minimized_ = hidden;
  st.setPaused(!st.focused_ || st.minimized_);
}

int SdlApp::shutdown() {
  State& st = *s_;
  if (st.done) return st.rc;
  st.done = true;
  if (st.o.benchFrames > 0 && !st.stats.renderMs.empty())
    std::cout << st.stats.report(st.dw, st.dh) << "\n" << st.stats.steadyReport() << std::endl;
  auto& e = engine();
  if (e.audio == st.audio.get()) e.audio = nullptr;
  st.audio.reset();
  if (st.audioOpening.valid()) al::OpenAlDevice::open(st.audioOpening.get());  // a start-up that failed first
  st.librariesOpening.clear();  // each future waits for its thread
  st.traceScope.reset();
  st.trace.reset();
  if (st.o.adNetwork) st.o.adNetwork->setScreen(nullptr);
  if (st.w_.context) {
    SDL_GL_MakeCurrent(st.w_.window, st.w_.context);
    st.advert_.release();
    st.renderer_.release();
  }
  closeWindow(st.w_);
  if (st.ttfUp) TTF_Quit();
  if (st.sdlUp) SDL_Quit();
  st.ttfUp = st.sdlUp = false;
  return st.rc;
}

int run(const WindowOptions& options) {
  SdlApp app(options);
  if (app.init())
    while (app.step()) {
    }
  return app.shutdown();
}

}  // namespace eng::sdl
