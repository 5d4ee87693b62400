// Pictures decoded ahead on a thread of their own reach their own textures as the frame thread
// would have read them, with their mip levels and opacity, whether the worker or the asking
// thread decoded them, and a prefetch stopped half-way hands out nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/backend/sdl/gl/TexturePrefetch.h"
#include "engine/platform/AssetFolder.h"
#include "engine/render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

using eng::gl::TexturePrefetch;

class TexturePrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = eng::assetRoot();
    eng::setAssetRoot(dir_.path());
    // 5x3: odd sizes, and one translucent texel.
    std::vector<uint8_t> odd(5 * 3 * 4);
    for (size_t i = 0; i < odd.size(); ++i) odd[i] = static_cast<uint8_t>(i * 37 % 256);
    for (size_t i = 3; i < odd.size(); i += 4) odd[i] = 255;
    odd[7 * 4 + 3] = 128;
    ASSERT_TRUE(stbi_write_png((dir_ / "odd.png").c_str(), 5, 3, 4, odd.data(), 5 * 4));
    const std::vector<uint8_t> teal = {10, 200, 180, 255};
    std::vector<uint8_t> plain;
    for (int i = 0; i < 8 * 4; ++i) plain.insert(plain.end(), teal.begin(), teal.end());
    ASSERT_TRUE(stbi_write_png((dir_ / "plain.png").c_str(), 8, 4, 4, plain.data(), 8 * 4));
    std::ofstream(dir_ / "broken.png") << "not a picture";
  }
  void TearDown() override { eng::setAssetRoot(oldRoot_); }

  static eng::TexturePtr texture(const std::string& path) { return std::make_shared<eng::Texture>(path); }

  testsupport::TempDir dir_{"prefetch"};
  std::string oldRoot_;
};

TEST_F(TexturePrefetchTest, EachTextureGetsItsOwnPictureOnce) {
  auto odd = texture("odd.png"), plain = texture("plain.png"), broken = texture("broken.png"), other = texture("odd.png");
  TexturePrefetch prefetch;
  prefetch.start({odd, plain, broken});

  // Taken in another order than decoded: the last one first waits for the worker.
  auto b = prefetch.take(*broken);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->pixels.rgba.empty());
  EXPECT_FALSE(broken->adoptPixels(std::move(b->pixels)));
  EXPECT_EQ(broken->width(), 0);

  auto o = prefetch.take(*odd);
  ASSERT_TRUE(o);
  ASSERT_TRUE(other->loadPixels());  // the same file read on this thread
  EXPECT_EQ(o->pixels.w, 5);
  EXPECT_EQ(o->pixels.h, 3);
  EXPECT_EQ(o->pixels.rgba, other->pixels());
  EXPECT_FALSE(o->opaque);
  // 5x3 -> 2x1 -> 1x1.
  ASSERT_EQ(o->mips.size(), 2u);
  EXPECT_EQ(o->mips[0].size(), 2u * 1u * 4u);
  EXPECT_EQ(o->mips[1].size(), 4u);
  EXPECT_TRUE(odd->adoptPixels(std::move(o->pixels)));
  EXPECT_EQ(odd->pixels(), other->pixels());

  auto p = prefetch.take(*plain);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->opaque);
  // 8x4 -> 4x2 -> 2x1 -> 1x1, every level the one colour.
  ASSERT_EQ(p->mips.size(), 3u);
  for (const auto& level : p->mips)
    for (size_t i = 0; i < level.size(); i += 4)
      EXPECT_EQ(std::vector<uint8_t>(level.begin() + static_cast<long>(i), level.begin() + static_cast<long>(i) + 4),
                (std::vector<uint8_t>{10, 200, 180, 255}));

  EXPECT_FALSE(prefetch.take(*odd)) << "taken twice";
  EXPECT_FALSE(prefetch.take(*other)) << "never queued";
}

TEST_F(TexturePrefetchTest, StoppedHalfWayAndStartedAgain) {
  TexturePrefetch prefetch;
  std::vector<eng::TexturePtr> many;
  for (int i = 0; i < 200; ++i) many.push_back(texture(i % 2 ? "odd.png" : "plain.png"));
  prefetch.start(many);
  // The last one, asked for first, is decoded on the asking thread unless the worker got there.
  auto last = prefetch.take(*many[199]);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->pixels.w, 5);
  EXPECT_EQ(last->mips.size(), 2u);
  EXPECT_FALSE(prefetch.take(*many[199]));
  ASSERT_TRUE(prefetch.take(*many[0]));
  prefetch.stop();
  EXPECT_FALSE(prefetch.take(*many[199]));
  EXPECT_EQ(many[199].use_count(), 1) << "a stopped prefetch keeps no texture alive";

  // A worker that ran out of pictures has ended; a later start brings a new one.
  auto late = texture("plain.png");
  prefetch.start({late});
  auto p = prefetch.take(*late);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->pixels.w, 8);
  prefetch.start({texture("odd.png")});  // the worker has ended again
  auto again = texture("odd.png");
  prefetch.start({again});
  EXPECT_TRUE(prefetch.take(*again));
}

}  // namespace
