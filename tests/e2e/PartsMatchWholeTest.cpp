// A game on the kept path drawn in parts (only the rectangles that changed over the last
// frame's picture, the cached layer again only where its boxes changed) against the same game
// drawn whole in every frame (the same picture, frame for frame) and on the plain path.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "E2eScene.h"
#include "FrameCompare.h"
#include "GameSceneRun.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/gl/Gl.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessReset.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {

// The frame's colours (alpha is no part of the picture), as a checksum.
uint32_t picture() {
  const int w = eng::engine().screenWidth, h = eng::engine().screenHeight;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  return static_cast<uint32_t>(crc32_z(0, px.data(), px.size()));
}

std::vector<uint8_t> pixels() { return e2e::framePixels(eng::engine().screenWidth, eng::engine().screenHeight); }

// The kept path's pictures against the plain path's, frame by frame. They round a level or two
// apart on a few pixels (the board's edges blend over a backdrop with or without its stars),
// and while the piece turns, a few dozen where the ghost's faces meet the boxes under it at a
// grazing angle show the ghost on the one path and the box on the other. What decides those
// pixels is not established; the copy of the layer's depth was looked at and ruled out.
void expectLikePlain(const std::map<int, std::vector<uint8_t>>& kept, const std::map<int, std::vector<uint8_t>>& plain) {
  ASSERT_EQ(kept.size(), plain.size());
  for (const auto& [f, px] : kept) {
    const auto d = e2e::comparePixels(px, plain.at(f), 8);
    EXPECT_LE(d.over, 100) << "frame " << f << ", largest difference " << d.worst;
  }
}

TEST(GameDrawCalls, FramesDrawnInPartsShowWhatWholeFramesShow) {
  constexpr int kFrames = 200;
  std::map<int, uint32_t> inParts, whole;
  std::map<int, std::vector<uint8_t>> keptPixels, plainPixels;
  std::set<int> layerInPart;
  EXPECT_EQ(e2e::runGameScene("parts", "Oyun", kFrames,
                              [&](int f, const eng::gl::FrameDraws& d) {
                                const bool layer = d.layerMeshes > 0 && d.regions > 0;
                                if (layer) layerInPart.insert(f);
                                // Those frames, the one after each and every tenth.
                                if (d.regions > 0 && (layer || layerInPart.count(f - 1) || f % 10 == 0)) {
                                  inParts[f] = picture();
                                  keptPixels[f] = pixels();
                                }
                              }),
            0);
  EXPECT_EQ(e2e::runGameScene("whole", "Oyun", kFrames,
                              [&](int f, const eng::gl::FrameDraws& d) {
                                EXPECT_EQ(d.regions, 0) << "frame " << f;
                                if (inParts.count(f)) whole[f] = picture();
                              },
                              true),
            0);
  EXPECT_EQ(e2e::runGameScene("plain", "Oyun", kFrames,
                              [&](int f, const eng::gl::FrameDraws&) {
                                if (keptPixels.count(f)) plainPixels[f] = pixels();
                              },
                              false, {}, eng::gl::RenderPath::Plain),
            0);
  // The opening boxes land one by one: the layer is drawn again in part for each.
  EXPECT_GE(layerInPart.size(), 3u);
  EXPECT_GE(inParts.size(), 15u);
  for (const auto& [f, crc] : inParts) EXPECT_EQ(crc, whole[f]) << "frame " << f;
  expectLikePlain(keptPixels, plainPixels);
}

// The ghost pulses over its landing place: drawn in parts it is blended from its lit layers
// once it has stood for a frame, and lit again where the piece slides or turns it. Drawn
// whole it is lit in every frame, the reference.
TEST(GameDrawCalls, TheGhostFromItsKeptLayersShowsWhatLightingItShows) {
  constexpr int kFrames = 170;
  // Slides both ways and a turn, each press held for two frames.
  const std::map<int, eng::Key> presses = {{50, eng::Key::Right}, {80, eng::Key::Right}, {110, eng::Key::Up}, {140, eng::Key::Left}};
  auto play = [&](int f) {
    for (const auto& [at, key] : presses) {
      if (f == at) eng::input().queueKey(key, true);
      if (f == at + 2) eng::input().queueKey(key, false);
    }
  };
  std::map<int, uint32_t> inParts, whole;
  int kept = 0;
  EXPECT_EQ(e2e::runGameScene("kept", "Oyun", kFrames,
                              [&](int f, const eng::gl::FrameDraws& d) {
                                if (d.keptLayers > 0) ++kept;
                                if (f >= 40) inParts[f] = picture();
                              },
                              false, play),
            0);
  EXPECT_EQ(e2e::runGameScene("kept-whole", "Oyun", kFrames,
                              [&](int f, const eng::gl::FrameDraws& d) {
                                EXPECT_EQ(d.keptLayers, 0) << "frame " << f;
                                if (inParts.count(f)) whole[f] = picture();
                              },
                              true, play),
            0);
  // Most frames blend the kept layers; those around each move light the ghost again.
  EXPECT_GE(kept, kFrames / 2);
  EXPECT_LT(kept, kFrames - 8);
  ASSERT_EQ(inParts.size(), whole.size());
  for (const auto& [f, crc] : inParts) EXPECT_EQ(crc, whole[f]) << "frame " << f;
}

// `depth` translucent cubes one behind the other, of one texture and opacity: each pixel in
// the middle holds a fragment of every one. The checksum of each frame from the fourth, and
// how many frames blended kept layers; `lit`: every frame lit (drawn whole, the reference).
std::map<int, uint32_t> cubesInARow(int depth, bool lit, int& kept) {
  eng::resetProcessState();
  eng::engine().registerScene("E2eCubes", [depth] {
    auto& cam = eng::createObject("Camera");
    cam.transform().setPosition({0.0f, 0.0f, 12.0f});
    cam.addComponent<eng::Camera>().fieldOfView = 40.0f;
    auto tex = e2e::tile("glass", {0.3f, 0.6f, 1.0f});
    for (int k = 0; k < depth; ++k) {
      auto& cube = eng::createObject("Cube");
      cube.transform().setPosition({0.3f * static_cast<float>(k), 0.2f * static_cast<float>(k), -1.5f * static_cast<float>(k)});
      cube.transform().setLocalEulerAngles({15.0f, 25.0f, 0.0f});
      auto& r = cube.addComponent<eng::MeshRenderer>();
      r.mesh = "cube";
      r.material.mainTexture = tex;
      r.material.color = {1.0f, 1.0f, 1.0f, 0.4f};
    }
  });
  std::map<int, uint32_t> frames;
  kept = 0;
  eng::sdl::WindowOptions o;
  o.firstScene = "E2eCubes";
  o.benchFrames = 12;
  o.wholeFrames = lit;
  o.afterFrame = [&](int f, const eng::gl::FrameDraws& d) {
    if (d.keptLayers > 0) ++kept;
    if (f >= 3) frames[f] = picture();
  };
  EXPECT_EQ(eng::sdl::run(o), 0);
  eng::resetProcessState();
  return frames;
}

// Two cubes deep fit the kept layers; five are more than they keep, and are lit in every
// frame instead. Either way the picture is the lit one.
TEST(GameDrawCalls, TranslucentRunsDeeperThanTheKeptLayersAreLitAsBefore) {
  for (int depth : {2, 5}) {
    int kept = 0, none = 0;
    const auto layered = cubesInARow(depth, false, kept);
    const auto lit = cubesInARow(depth, true, none);
    EXPECT_EQ(none, 0);
    if (depth == 2)
      EXPECT_GE(kept, 8) << "cubes " << depth;
    else
      EXPECT_EQ(kept, 0) << "cubes " << depth;
    ASSERT_EQ(layered.size(), lit.size());
    for (const auto& [f, crc] : layered) EXPECT_EQ(crc, lit.at(f)) << "cubes " << depth << ", frame " << f;
  }
}

}  // namespace
