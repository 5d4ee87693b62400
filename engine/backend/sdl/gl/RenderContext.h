#pragma once
#include "engine/backend/sdl/gl/FrameDraws.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "engine/backend/sdl/gl/TextCache.h"
#include "engine/backend/sdl/gl/TextureCache.h"

namespace eng::gl {

// What the passes of a frame share: GPU caches, the GL flavour and the frame's size and time.
struct RenderContext {
  GlFlavour flavour = GlFlavour::Core33;
  TextureCache textures;
  TextCache texts;
  int width = 0, height = 0;  // drawable pixels
  float time = 0.0f;          // seconds since start, for subtle animation of the backdrop
  GLuint target = 0;          // the framebuffer the frame is drawn into
  bool multisampled = false;  // the target is: nothing can be copied into it
  bool depthCleared = false;  // the frame began with its colour and depth cleared
  FrameDraws draws;
};

}  // namespace eng::gl
