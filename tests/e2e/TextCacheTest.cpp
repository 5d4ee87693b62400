// The text cache closes a font nobody has used for a while and opens it again for the next new
// text at its size: that text comes out as one rendered with the font never closed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include "GlContextTest.h"
#include "engine/backend/sdl/gl/TextCache.h"

namespace {

class TextCacheTest : public e2e::GlContextTest {
 protected:
  TextCacheTest() : GlContextTest("texts") {}
  void SetUp() override {
    GlContextTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TTF_Init(), 0);
  }
  void TearDown() override {
    TTF_Quit();
    GlContextTest::TearDown();
  }
};

TEST_F(TextCacheTest, AFontClosedWhileUnusedOpensAgainForANewText) {
  eng::gl::TextCache kept, closing;
  kept.begin();
  closing.begin();
  for (bool bold : {false, true}) {
    const auto* a = closing.get("Skor 120", 28, bold, 0, eng::TextAlign::Left);
    ASSERT_NE(a, nullptr);
    const int lineHeight = closing.lineHeight(28, bold);
    // Long enough for the font and the text to be let go; `kept` draws its texts each frame.
    for (int f = 0; f < 400; ++f) {
      ASSERT_NE(kept.get("Skor 120", 28, bold, 0, eng::TextAlign::Left), nullptr);
      kept.endFrame();
      closing.endFrame();
    }
    const auto* reopened = closing.get("Skor 121\nSatır 3", 28, bold, 0, eng::TextAlign::Left);
    const auto* open = kept.get("Skor 121\nSatır 3", 28, bold, 0, eng::TextAlign::Left);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_NE(reopened->id, 0u);
    EXPECT_EQ(reopened->w, open->w);
    EXPECT_EQ(reopened->h, open->h);
    EXPECT_EQ(reopened->lines, 2);
    EXPECT_EQ(reopened->lineHeight, lineHeight);
    EXPECT_EQ(closing.lineHeight(28, bold), lineHeight);
  }
  kept.release();
  closing.release();
}

}  // namespace
