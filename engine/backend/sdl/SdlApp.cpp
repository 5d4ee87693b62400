#include "engine/backend/sdl/SdlApp.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/backend/sdl/FrameStats.h"
#include "engine/backend/sdl/gl/Renderer.h"
#include "engine/backend/sdl/openal/OpenAlDevice.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/TraceFile.h"
#include "engine/ui/InputField.h"

namespace eng::sdl {

namespace {

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  gl::GlFlavour flavour = gl::GlFlavour::Core33;
  int samples = 0;
};

bool softwareRenderer() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = r ? r : "";
  for (const char* sw : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
    if (name.find(sw) != std::string::npos) return true;
  return false;
}

void closeWindow(Window& w) {
  if (w.context) SDL_GL_DeleteContext(w.context);
  if (w.window) SDL_DestroyWindow(w.window);
  w.context = nullptr;
  w.window = nullptr;
}

// OpenGL 3.3 core first, OpenGL ES 3.0 when the driver has no core profile. Multisampled
// on real GPUs; a software rasteriser pays about five times the frame time for it, so there
// the window is opened again without (VELNOR_MSAA=N forces N samples either way).
bool openWindow(const WindowOptions& o, Window& w) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const char* msaaEnv = SDL_getenv("VELNOR_MSAA");
  int wantSamples = msaaEnv ? std::clamp(SDL_atoi(msaaEnv), 0, 16) : 4;
  // VELNOR_GL=es tries the phone's flavour first, to check it on a desktop.
  const char* glEnv = SDL_getenv("VELNOR_GL");
  bool esFirst = glEnv && SDL_strcmp(glEnv, "es") == 0;
  auto flavours = esFirst ? std::vector<gl::GlFlavour>{gl::GlFlavour::Es30, gl::GlFlavour::Core33}
                          : std::vector<gl::GlFlavour>{gl::GlFlavour::Core33, gl::GlFlavour::Es30};
  for (auto flavour : flavours) {
    for (int samples : {wantSamples, 0}) {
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
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
      w.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
      if (!w.window) continue;
      w.context = SDL_GL_CreateContext(w.window);
      if (!w.context) {
        closeWindow(w);
        if (samples == 0) break;
        continue;
      }
      if (samples > 0 && !msaaEnv && softwareRenderer()) {
        closeWindow(w);
        continue;
      }
      w.flavour = flavour;
      w.samples = samples;
      return true;
    }
  }
  return false;
}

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

bool anyFieldFocused() {
  return findFirst<InputField>([](InputField& f) { return f.focused && f.isActiveAndEnabled(); }) != nullptr;
}

class App {
 public:
  explicit App(const WindowOptions& o) : o_(o) {}
  int run();

 private:
  void handle(const SDL_Event& ev);
  glm::vec2 toPixels(float wx, float wy) const;
  void setPaused(bool p);

  const WindowOptions& o_;
  Window w_;
  gl::Renderer renderer_;
  bool running_ = true;
  bool focused_ = true, minimized_ = false, paused_ = false;
  std::optional<SDL_FingerID> finger_;
  std::optional<glm::vec2> mouse_;  // hovering mouse, pixels y up
  bool mouseHeld_ = false;
};

glm::vec2 App::toPixels(float wx, float wy) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(w_.window, &ww, &wh);
  SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
  float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
  float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
  // The middle of the window pixel, in drawable pixels with the origin bottom-left.
  return {(wx + 0.5f) * sx, static_cast<float>(dh) - (wy + 0.5f) * sy};
}

void App::setPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  engine().appPause(p);
  if (auto* a = engine().audio) a->pauseAll(p);
}

void App::handle(const SDL_Event& ev) {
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
      if (!renderer_.init(w_.flavour)) log("the renderer could not be rebuilt");
      break;
    case SDL_APP_WILLENTERBACKGROUND: minimized_ = true; setPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; setPaused(!focused_); break;
    default: break;
  }
}

int App::run() {
  bool fixedStep = !o_.screenshotPath.empty() || o_.benchFrames > 0;
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    if (!fixedStep) {
      std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
      return 1;
    }
    // A screenshot or benchmark needs no display: render through EGL off screen.
    log(std::string("no display (") + SDL_GetError() + "), rendering off screen");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
      return 1;
    }
  }
  TTF_Init();  // for the whole run: the renderer's text cache opens its fonts through it
  struct Cleanup {
    Window& w;
    gl::Renderer& r;
    ~Cleanup() {
      if (w.context) {
        SDL_GL_MakeCurrent(w.window, w.context);
        r.release();
      }
      closeWindow(w);
      TTF_Quit();
      SDL_Quit();
    }
  } cleanup{w_, renderer_};

  if (!openWindow(o_, w_)) {
    std::cerr << "cannot create an OpenGL 3.3 or OpenGL ES 3.0 context: " << SDL_GetError() << "\n";
    return 1;
  }
  SDL_GL_SetSwapInterval(fixedStep ? 0 : 1);
  log(std::string("GL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + (w_.samples ? ", " + std::to_string(w_.samples) + "x MSAA" : ""));
  if (!renderer_.init(w_.flavour)) {
    std::cerr << "the renderer could not be set up (see the log)\n";
    return 1;
  }
  if (w_.samples && w_.flavour == gl::GlFlavour::Core33) glEnable(GL_MULTISAMPLE);

  auto& e = engine();
  std::optional<TraceFile> trace;
  std::optional<TraceScope> traceScope;
  if (!o_.tracePath.empty()) {
    trace.emplace(o_.tracePath);
    if (!trace->ok()) {
      std::cerr << "cannot write trace file " << o_.tracePath << "\n";
      return 2;
    }
    traceScope.emplace(*trace, e.http);
  }
  auto audio = al::OpenAlDevice::open();
  e.audio = audio.get();

  SDL_StopTextInput();
  bool textInput = false, screenSaverOff = false;
  SDL_EnableScreenSaver();

  int dw = o_.width, dh = o_.height;
  SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
  e.screenWidth = dw;
  e.screenHeight = dh;
  loadScene(o_.firstScene);

  int rc = 0;
  FrameStats stats;
  const int shotAt = std::max(o_.screenshotFrame, 1);
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
  double last = now(), start = last, frameStart = last;
  for (int frame = 0; running_; ++frame) {
    if (o_.beforeFrame) o_.beforeFrame(frame);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    if (!running_) break;

    double t = now();
    float dt = fixedStep ? 1.0f / 60.0f : static_cast<float>(std::clamp(t - last, 0.0, 0.1));
    last = t;
    SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
    e.screenWidth = dw;
    e.screenHeight = dh;

    double t0 = now();
    e.frame(dt);
    double t1 = now();
    if (!minimized_ || fixedStep) {
      renderer_.render(dw, dh, static_cast<float>(fixedStep ? frame / 60.0 : t - start), mouseHeld_ ? std::nullopt : mouse_);
      if (o_.benchFrames > 0) glFinish();
    }
    double t2 = now();
    if (o_.benchFrames > 0) {
      stats.updateMs.push_back((t1 - t0) * 1000.0);
      stats.renderMs.push_back((t2 - t1) * 1000.0);
    }
    if (!o_.screenshotPath.empty() && frame + 1 == shotAt) {
      if (!gl::saveScreenshot(o_.screenshotPath, dw, dh)) {
        std::cerr << "cannot write screenshot " << o_.screenshotPath << "\n";
        rc = 1;
      }
      if (o_.benchFrames <= frame + 1) break;
    }
    SDL_GL_SwapWindow(w_.window);
    if (o_.benchFrames > 0 && frame + 1 >= o_.benchFrames) break;
    if (e.quitRequested()) break;

    bool wantText = anyFieldFocused();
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
    if (!fixedStep) {
      // Vsync paces most displays; the cap keeps to the game's frame rate where it doesn't
      // (off-screen drivers, high-refresh monitors) and idles while minimised.
      int fps = e.targetFrameRate > 0 ? e.targetFrameRate : 60;
      double budget = 1.0 / fps, spent = now() - frameStart;
      if (minimized_) budget = std::max(budget, 0.1);
      if (spent < budget) {
        double wait = budget - spent;
        if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
        while (now() - frameStart < budget) {
        }
      }
      frameStart = now();
    }
  }
  if (o_.benchFrames > 0) std::cout << stats.report(dw, dh) << std::endl;

  e.audio = nullptr;
  audio.reset();
  traceScope.reset();
  return rc;
}

}  // namespace

int run(const WindowOptions& options) {
  App app(options);
  return app.run();
}

}  // namespace eng::sdl
