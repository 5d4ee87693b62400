/*
 * Makes, keeps and frees the off-screen colour and depth textures of the board layer. prepare()
 * returns at once while screen size and area are unchanged; otherwise it frees the old pair and
 * builds a new one, which holds no picture until drawn() is called. A failed build sticks:
 * prepare() then refuses until release() is called.
 */
#include "engine/backend/sdl/gl/BoardLayer.h"

namespace eng::gl {

void BoardLayer::releaseTargets() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteTextures(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
  // The zeroed sizes and fbo_ make the next prepare() build anew; serial_ is not reset, so its
  // count runs on.
  area_ = {};
  screenW_ = screenH_ = 0;
  valid_ = false;
}

void BoardLayer::release() {
  releaseTargets();
  usable_ = true;
}

void BoardLayer::bindForDrawing(const RenderContext& ctx) const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // With area_.x0 = 100, screen column 100 lands in the texture's column 0.
  glViewport(-area_.x0, -area_.y0, ctx.width, ctx.height);
}

bool BoardLayer::prepare(RenderContext& ctx, const PixelRect& area) {
  if (!usable_) return false;
  if (fbo_ && screenW_ == ctx.width && screenH_ == ctx.height && area.x0 == area_.x0 && area.y0 == area_.y0 &&
      area.x1 == area_.x1 && area.y1 == area_.y1)
    return true;
  const int width = area.x1 - area.x0, height = area.y1 - area.y0;
  releaseTargets();
  // The layer's depth is drawn into the target's as it is, so it has the target's precision.
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  GLint depthBits = 0;
  // The window's own framebuffer (target 0) calls its depth GL_DEPTH; a framebuffer object calls
  // it GL_DEPTH_ATTACHMENT.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, ctx.target ? GL_DEPTH_ATTACHMENT : GL_DEPTH,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  // Drops earlier errors, so that the glGetError() below answers for these calls alone.
  clearGlErrors();
  bool ok = depthBits > 0;
  if (ok) {
    const bool wide = depthBits > 24;
    // 16 bits or fewer take COMPONENT16, 17 to 24 COMPONENT24, more 32F.
    const GLenum depthFormat = depthBits <= 16 ? GL_DEPTH_COMPONENT16 : wide ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
    glGenFramebuffers(1, &fbo_);
    auto texture = [&](GLuint& id, GLenum internal, GLenum format, GLenum type) {
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, format, type, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    texture(colour_, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    texture(depth_, depthFormat, GL_DEPTH_COMPONENT, depthBits <= 16 ? GL_UNSIGNED_SHORT : wide ? GL_FLOAT : GL_UNSIGNED_INT);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
  }
  // The target is bound again on success and failure alike.
  glBindFramebuffer(GL_FRAMEBUFFER, ctx.target);
  if (!ok) {
    releaseTargets();
    usable_ = false;
    return false;
  }
  area_ = area;
  screenW_ = ctx.width;
  screenH_ = ctx.height;
  return true;
}

}  // namespace eng::gl
