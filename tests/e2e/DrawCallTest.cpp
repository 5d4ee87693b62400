// Draw calls of the game scene in a real window (off screen: a surface that keeps its picture
// through a swap): the board and its locked boxes come from the renderer's cached layer, and a
// steady frame draws again only the rectangles where something changed (the piece, the ghost,
// the turning top cube), and of those only what changed; the interface is left out of the
// count, it grows with the art.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameSceneRun.h"

namespace {

TEST(GameDrawCalls, ASteadyFrameDrawsOnlyWhatMovesOverTheCachedBoard) {
  std::vector<eng::gl::FrameDraws> frames;
  EXPECT_EQ(e2e::runGameScene("draws", "Oyun", 180, [&](int, const eng::gl::FrameDraws& d) { frames.push_back(d); }), 0);

  ASSERT_EQ(frames.size(), 180u);
  // The first frame shows the backdrop alone, the second the ring and its opening boxes
  // straight on the screen, and the third puts them into the layer.
  EXPECT_EQ(frames[0].sceneMeshes + frames[0].layerMeshes + frames[0].ui, 0);
  EXPECT_GT(frames[0].sceneOther, 0);
  EXPECT_EQ(frames[1].layerMeshes, 0);
  EXPECT_GT(frames[1].sceneMeshes, 15);
  EXPECT_GT(frames[1].ui, 0);
  EXPECT_GT(frames[2].layerMeshes, 15);
  // Once the opening boxes have landed, most frames reuse the layer as it is, and draw over
  // the last frame's picture only the rectangles that changed, what moves over the board (the
  // stars are refreshed by two draws of their own, and the interface over them by one pass).
  const long screen = 540L * 960L;
  int reused = 0;
  std::vector<long> pixels;
  for (size_t f = 120; f < frames.size(); ++f) {
    const auto& d = frames[f];
    if (d.layerMeshes != 0) continue;
    ++reused;
    ASSERT_GT(d.regions, 0) << "frame " << f << " drawn whole";
    EXPECT_LT(d.pixels, screen * 15 / 100) << "frame " << f;
    pixels.push_back(d.pixels);
    // In each rectangle, the piece's boxes, the ghost's and the top cube, each kind in one
    // instanced draw unless the depth order puts another between them: never a draw a box.
    EXPECT_LE(d.sceneMeshes, 5 * d.regions) << "frame " << f;
    EXPECT_GE(d.sceneMeshes, 2) << "frame " << f;
    // The stars' refresh; in each rectangle the layer's colour, its stars, the world clock
    // and at most one copy of the layer's depth (under what moves in it).
    EXPECT_LE(d.regions, 6) << "frame " << f;
    EXPECT_LE(d.sceneOther, 2 + 4 * d.regions) << "frame " << f;
    // The layer is kept over the board's rectangle alone (about half the screen), not over
    // the window.
    EXPECT_GT(d.layerPixels, 0) << "frame " << f;
    EXPECT_LT(d.layerPixels, screen * 6 / 10) << "frame " << f;
  }
  EXPECT_GE(reused, 40);
  // What stands still adds nothing: a frame in which the piece does not step draws again the
  // ghost's pulse, the turning cube and what lies on a star, not the piece or the clock.
  std::nth_element(pixels.begin(), pixels.begin() + static_cast<long>(pixels.size() / 2), pixels.end());
  if (!pixels.empty()) {
    EXPECT_LT(pixels[pixels.size() / 2], screen * 5 / 100);
  }
}

}  // namespace
