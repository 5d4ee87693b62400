#pragma once
// A fixture with a current GL 3.3 core context on a small hidden-size window, for tests of
// the GL backend's parts without the engine.
#include <gtest/gtest.h>

#include <SDL.h>

namespace e2e {

class GlContextTest : public ::testing::Test {
 protected:
  explicit GlContextTest(const char* title) : title_(title) {}
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window_ = SDL_CreateWindow(title_, 0, 0, 16, 16, SDL_WINDOW_OPENGL);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;

 private:
  const char* title_;
};

}  // namespace e2e
