// The window backend's asset reader (SDL_RWops, what the phone build reads its APK with)
// gives a file's bytes exactly, and says why when there is none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/backend/sdl/SdlAssets.h"
#include "tests/support/TempDir.h"

namespace {

TEST(AssetReader, RWopsGivesTheBytesOrWhy) {
  testsupport::TempDir dir;
  std::string bytes(40000, '\0');  // longer than one read, with NULs
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::ofstream(dir / "blob.bin", std::ios::binary) << bytes;
  EXPECT_EQ(eng::sdl::readAssetWithRWops(dir / "blob.bin"), bytes);

  std::string error;
  EXPECT_FALSE(eng::sdl::readAssetWithRWops(dir / "missing.bin", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
