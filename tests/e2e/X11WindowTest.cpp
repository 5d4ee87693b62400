// The game in a real X11 window (GLX) on the kept path, its frames drawn in parts over the
// last one's picture in the back buffer: kept through swaps, or never swapped and only what
// changed copied to the window (VELNOR_X11_KEEP says which). What the window shows must be,
// frame after frame, exactly the picture drawn. Run under an X server of its own (xvfb-run).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameCompare.h"
#include "GameSceneRun.h"

// Xlib's macros (None, Bool, Status) last, after everything that might use those names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The window's pixels as the server holds them: r g b, rows bottom-up as GL reads them.
std::vector<uint8_t> windowPixels(int w, int h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* dpy = info.info.x11.display;
  XSync(dpy, False);
  XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      uint8_t* o = &px[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
      o[0] = static_cast<uint8_t>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      o[1] = static_cast<uint8_t>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      o[2] = static_cast<uint8_t>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
    }
  XDestroyImage(img);
  return px;
}

TEST(X11Window, ShowsEveryFrameAsDrawn) {
  constexpr int kFrames = 200;
  int checked = 0, inParts = 0;
  bool lastInParts = false;
  std::vector<long> wrong;
  EXPECT_EQ(e2e::runGameScene("x11", "Oyun", kFrames,
                              [&](int, const eng::gl::FrameDraws& d) { lastInParts = d.regions > 0; },
                              false,
                              [&](int f) {
                                // At the start of a frame, the last one is in the window and
                                // still whole in the back buffer.
                                if (f < 2 || f % 2) return;
                                const int w = eng::engine().screenWidth, h = eng::engine().screenHeight;
                                const auto shown = windowPixels(w, h);
                                ASSERT_FALSE(shown.empty()) << "no X11 window";
                                const auto d = e2e::comparePixels(shown, e2e::framePixels(w, h), 0);
                                if (d.over > 0) wrong.push_back(f - 1);
                                ++checked;
                                inParts += lastInParts;
                              }),
            0);
  EXPECT_GE(checked, kFrames / 2 - 2);
  // Most frames went to the window in parts.
  EXPECT_GE(inParts, checked / 2);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames differ, the first " << (wrong.empty() ? -1 : wrong.front());
}

}  // namespace
