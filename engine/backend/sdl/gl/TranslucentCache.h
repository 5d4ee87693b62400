#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/backend/sdl/gl/Damage.h"
#include "engine/backend/sdl/gl/Gl.h"
#include "engine/backend/sdl/gl/Shader.h"

namespace eng::gl {

// A run of translucent meshes that stands still while only its opacity changes (the ghost
// pulsing), kept lit for a software rasteriser: its fragments' colours in layers by the
// order the run's draw blends them on a pixel (each pixel's first fragment, its second,
// ...), those that fail the depth test left out as the draw leaves them out. A frame then
// blends the layers with the run's opacity through the same blend instead of lighting every
// fragment again: the same pixels for a fraction of the lighting's cost.
//
// The layers are built with the run's own shading (`shadingFs` defines `vec4 shade()`: the
// lit colour and the texel's alpha, from the mesh program's inputs and uniforms) into
// targets of the screen's precision, a stencil counting the fragments in order. They are
// drawn with the screen's own viewport, into targets reaching from its corner to the run's
// far one: a viewport moved onto the run would round the vertices' window positions
// otherwise, and edge pixels with them. For that reason too the layers are drawn the way
// the target they go over is (`flipped`): a driver may draw the window's own framebuffer
// upside down, and an edge through a pixel's centre then takes the pixel on the other side.
//
// Each layer is drawn into the one target and its box copied out, through memory, into a
// texture that is never drawn into: a software rasteriser (llvmpipe) remembers the targets
// of past batches of work until it reuses their slots, and finishes all its work before any
// texture one of them drew into is sampled, so sampling the target itself would cost every
// frame a wait for the rasteriser and a wake of all its threads.
class TranslucentCache {
 public:
  static constexpr int kMaxLayers = 3;

  bool init(GlFlavour flavour, const char* meshVs, const char* shadingFs, const char* screenVs);
  void release();

  // Whether the layers hold the run `key` describes (everything its pixels follow from).
  bool holds(const std::vector<uint32_t>& key) const { return !built_.empty() && key == built_; }
  // Whether the run `key` describes overlaps itself more than the layers keep.
  bool refused(const std::vector<uint32_t>& key) const { return key == refused_; }

  // Building the layers of a run over `box` (screen pixels) for a target `flipped` or not.
  // `beginBuild` binds the layers' framebuffer under a scissor round the box, depth writes
  // on; the caller then sets the depth the screen has under the run (its rows mirrored in
  // `mirroredRows()` rows when that is not 0) and the shading program's uniforms (its view
  // and projection through `viewProj`). For each layer until `endLayer` returns false,
  // `beginLayer` sets up (the shading program in use, the depth test and culling as the run
  // is drawn) and the caller binds the run's texture and draws the run (`endLayer` binds a
  // texture of its own). `endBuild` binds `screenFbo` again; false when
  // the run overlaps itself more than the layers keep (it is then refused) or the driver
  // can't keep them.
  bool beginBuild(const PixelRect& box, int screenW, int screenH, bool flipped);
  int mirroredRows() const { return flip_; }
  void beginLayer(int layer);
  glm::mat4 viewProj(const glm::mat4& screenViewProj) const;
  bool endLayer(int layer);
  bool endBuild(const std::vector<uint32_t>& key, GLuint screenFbo);

  const Shader& shading() const { return shade_; }
  int layers() const { return layers_; }
  // Blends the layers over the bound target with opacity `alpha` (fragments under
  // `alphaCut` dropped, as the mesh program drops them), within `clip` when given (the
  // scissor is on there and stays so). The depth test is off after; `quad` is a
  // full-screen quad for the screen vertex program, which stays bound.
  void draw(float alpha, float alphaCut, const PixelRect* clip, GLuint quad) const;

 private:
  bool ensureTargets(int w, int h);
  bool ensureKept(int w, int h);
  // The box as its rows lie in the target.
  PixelRect targetBox() const {
    return flip_ ? PixelRect{box_.x0, flip_ - box_.y1, box_.x1, flip_ - box_.y0} : box_;
  }
  void releaseTargets();
  void releaseScratch();

  Shader shade_, blend_;
  GLint alpha_ = -1, alphaCut_ = -1, blendFlip_ = -1, origin_ = -1;
  GLuint fbo_ = 0, depthStencil_ = 0, colour_ = 0;
  GLuint queries_[kMaxLayers + 1] = {};  // whether each layer (and one past them) caught a fragment
  GLuint kept_[kMaxLayers] = {};  // each layer's box, as it lies in the target
  int w_ = 0, h_ = 0, keptW_ = 0, keptH_ = 0;
  bool usable_ = true;  // false once the driver refused the targets
  // The build under way or done.
  PixelRect box_{};
  int flip_ = 0;  // the height rows are mirrored in, or 0
  int layers_ = 0;
  bool overflow_ = false;
  std::vector<uint32_t> built_, refused_;
};

}  // namespace eng::gl
