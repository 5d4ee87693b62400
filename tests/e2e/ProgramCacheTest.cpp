// Program binaries kept between runs: the second build of the same sources links from the
// stored binary (nothing compiled), a damaged file is compiled again and replaced, and a
// program from a binary draws what the compiled one draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <SDL.h>

#include "E2eScene.h"
#include "GlContextTest.h"
#include "engine/backend/sdl/gl/ProgramCache.h"
#include "engine/backend/sdl/gl/Shader.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using eng::gl::ProgramCache;

const char* kVs = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kFs = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

class ProgramCacheTest : public e2e::GlContextTest {
 protected:
  ProgramCacheTest() : GlContextTest("programs") {}
  void SetUp() override {
    GlContextTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = std::make_unique<testsupport::TempDir>("programs");
    dir_ = folder_->path();
    ProgramCache::configure(dir_);
  }
  void TearDown() override {
    ProgramCache::configure("");
    GlContextTest::TearDown();
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path());
    return out;
  }
  // The colour a full-screen quad of the program leaves in the middle of the window.
  static uint32_t drawn(const eng::gl::Shader& s) {
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    s.use();
    glUniform4f(s.uniform("uColor"), 0.2f, 0.4f, 0.6f, 1.0f);
    glViewport(0, 0, 16, 16);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    uint32_t px = 0;
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    return px;
  }
  std::unique_ptr<testsupport::TempDir> folder_;
  std::string dir_;
};

TEST_F(ProgramCacheTest, SecondBuildLinksFromTheStoredBinaryAndADamagedOneIsReplaced) {
  const auto before = ProgramCache::counts();
  eng::gl::Shader compiled;
  ASSERT_TRUE(compiled.build(eng::gl::GlFlavour::Core33, "test", kVs, kFs));
  EXPECT_EQ(ProgramCache::counts().stored, before.stored + 1);
  EXPECT_EQ(ProgramCache::counts().loaded, before.loaded);
  ASSERT_EQ(files().size(), 1u);
  const uint32_t expected = drawn(compiled);
  EXPECT_NE(expected, 0u);

  eng::gl::Shader loaded;
  ASSERT_TRUE(loaded.build(eng::gl::GlFlavour::Core33, "test", kVs, kFs));
  EXPECT_EQ(ProgramCache::counts().loaded, before.loaded + 1);
  EXPECT_EQ(ProgramCache::counts().stored, before.stored + 1);
  EXPECT_EQ(drawn(loaded), expected);

  // Other sources get a binary of their own.
  eng::gl::Shader other;
  ASSERT_TRUE(other.build(eng::gl::GlFlavour::Core33, "other", kVs, "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"));
  EXPECT_EQ(files().size(), 2u);

  // A damaged file (one byte of the binary changed, or cut short) is compiled again and replaced.
  for (bool cut : {false, true}) {
    const auto at = ProgramCache::counts();
    for (const auto& f : files()) {
      std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
      if (cut) {
        io.close();
        fs::resize_file(f, fs::file_size(f) - 7);
      } else {
        io.seekp(-3, std::ios::end);
        io.put('\x5a');
      }
    }
    eng::gl::Shader again;
    ASSERT_TRUE(again.build(eng::gl::GlFlavour::Core33, "test", kVs, kFs));
    EXPECT_EQ(ProgramCache::counts().loaded, at.loaded) << (cut ? "cut short" : "changed");
    EXPECT_EQ(ProgramCache::counts().stored, at.stored + 1) << (cut ? "cut short" : "changed");
    EXPECT_EQ(drawn(again), expected);
  }
  // Without a folder nothing is kept.
  ProgramCache::configure("");
  const auto off = ProgramCache::counts();
  eng::gl::Shader plain;
  ASSERT_TRUE(plain.build(eng::gl::GlFlavour::Core33, "test", kVs, kFs));
  EXPECT_EQ(ProgramCache::counts().loaded, off.loaded);
  EXPECT_EQ(ProgramCache::counts().stored, off.stored);
}

}  // namespace
