// Vibration stand-ins and asset folder manifests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/AssetFolder.h"
#include "engine/platform/LateLibrary.h"
#include "engine/render/Texture.h"
#include "engine/platform/Vibration.h"
#include "test_platform_support.h"

using platform_test::writeFile;
using testsupport::TempDir;

// Both implementations are driven through the base interface with the same three calls, so their
// records can be compared side by side. The negative length shows the difference: the logger words
// -1 as "vibrate default", while the fake keeps the raw -1.
TEST(PlatformVibration, DesktopLogsAndFakeRecords) {
  std::vector<std::string> lines;
  eng::LoggingVibration logged([&](const std::string& l) { lines.push_back(l); });
  eng::FakeVibration fake;
  for (eng::Vibration* v : std::initializer_list<eng::Vibration*>{&logged, &fake}) {
    v->vibrate(100);
    v->vibrate(50);
    v->vibrate(-1);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"vibrate 100 ms", "vibrate 50 ms", "vibrate default"}));
  EXPECT_EQ(fake.lengths, (std::vector<int>{100, 50, -1}));
}

TEST(PlatformAssets, FolderListedInManifestOrder) {
  TempDir root;
  std::filesystem::create_directories(root / "zBayraklar");
  // One manifest covers the line forms at once: a CRLF ending, a blank line, a subfolder, a name
  // with a space and a last line without a newline. Four entries must come out, in file order
  // rather than sorted, with no stray carriage return.
  writeFile(root / "zBayraklar/manifest.txt", "tr.png\r\nde.png\n\nab/us.png\nx y.png");
  std::vector<std::string> log;
  const auto files =
      eng::listAssetFolder(root.path(), "zBayraklar", [&](const std::string& l) { log.push_back(l); });
  EXPECT_EQ(files, (std::vector<std::string>{"zBayraklar/tr.png", "zBayraklar/de.png",
                                             "zBayraklar/ab/us.png", "zBayraklar/x y.png"}));
  EXPECT_TRUE(log.empty());
}

TEST(PlatformAssets, MissingManifestGivesEmptyListAndLogLine) {
  TempDir root;
  std::filesystem::create_directories(root / "sounds");  // folder without a manifest
  std::vector<std::string> log;
  auto sink = [&](const std::string& l) { log.push_back(l); };
  EXPECT_TRUE(eng::listAssetFolder(root.path(), "sounds", sink).empty());
  EXPECT_TRUE(eng::listAssetFolder(root.path(), "nowhere", sink).empty());
  // An ASSERT, because log[0] and log[1] are indexed next. Each failed listing adds one line, in
  // call order.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("sounds"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("nowhere"), std::string::npos) << log[1];
}

// Tests that install an asset reader or move the asset root put both back after them.
class PlatformAssetSource : public ::testing::Test {
 protected:
  void TearDown() override {
    eng::setAssetReader({});
    eng::setAssetRoot(root_);
  }

 private:
  std::string root_ = eng::assetRoot();
};

// A platform whose assets are no files (the APK) installs its reader: manifests and pictures
// then come from it alone, the asset root is never looked at.
TEST_F(PlatformAssetSource, EveryAssetGoesThroughTheInstalledReader) {
  // A 1x1 true-colour TGA, stored blue, green, red.
  const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\x20", 18) + "\x30\x20\x10";
  std::vector<std::string> asked;
  eng::setAssetReader([&](const std::string& path, std::string* error) -> std::optional<std::string> {
    asked.push_back(path);
    if (path == "pics/manifest.txt") return std::string("dot.tga\n");
    if (path == "pics/dot.tga") return tga;
    if (error) *error = "not in the package";
    return std::nullopt;
  });
  eng::setAssetRoot("/nowhere");
  std::vector<std::string> log;
  EXPECT_EQ(eng::listAssetFolder("pics", [&](const std::string& l) { log.push_back(l); }),
            std::vector<std::string>{"pics/dot.tga"});
  eng::Texture dot("pics/dot.tga");
  ASSERT_TRUE(dot.loadPixels());
  EXPECT_EQ(dot.pixels(), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff}));
  // Uploaded pixels are let go and read again through the reader (after a context loss);
  // a picture made in memory has no file to go back to and keeps them.
  dot.dropPixels();
  EXPECT_TRUE(dot.pixels().empty());
  EXPECT_EQ(dot.width(), 1);
  ASSERT_TRUE(dot.loadPixels());
  EXPECT_EQ(dot.pixels(), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff}));
  eng::Texture made("made", 1, 1, {1, 2, 3, 4});
  made.dropPixels();
  EXPECT_EQ(made.pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(eng::listAssetFolder("sounds", [&](const std::string& l) { log.push_back(l); }).empty());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("not in the package"), std::string::npos) << log[0];
  EXPECT_EQ(asked, (std::vector<std::string>{"pics/manifest.txt", "pics/dot.tga", "pics/dot.tga", "sounds/manifest.txt"}));
}

// Faces and music stay open for as long as they play: a file is mapped, an installed reader's
// copy is kept; both give the asset's bytes exactly, and a missing asset gives null and why.
TEST_F(PlatformAssetSource, MappedAssetsGiveTheFileBytes) {
  TempDir root;
  static constexpr char kBinary[] = "\0\x01\xff zero and high bytes\n";
  const std::string binary(kBinary, sizeof kBinary - 1);
  writeFile(root / "a.bin", binary);
  writeFile(root / "empty.txt", "");
  eng::setAssetRoot(root.path());
  for (const auto& [path, bytes] : {std::pair<std::string, std::string>{"a.bin", binary}, {"empty.txt", ""}}) {
    const auto m = eng::mapAsset(path);
    ASSERT_TRUE(m) << path;
    EXPECT_EQ(m->bytes(), bytes) << path;
  }
  std::string error;
  EXPECT_FALSE(eng::mapAsset("missing.bin", &error));
  EXPECT_FALSE(error.empty());

  eng::setAssetReader([](const std::string& path, std::string* err) -> std::optional<std::string> {
    if (path == "a.bin") return std::string("from the package");
    if (err) *err = "not in the package";
    return std::nullopt;
  });
  const auto packaged = eng::mapAsset("a.bin");
  ASSERT_TRUE(packaged);
  EXPECT_EQ(packaged->bytes(), "from the package");
  EXPECT_FALSE(eng::mapAsset("empty.txt", &error));
  EXPECT_EQ(error, "not in the package");
}

TEST(PlatformLateLibrary, AMissingLibraryOrSymbolBindsNothing) {
  using Version = const char* (*)();
  Version f = nullptr;
  eng::LateLibrary missing("libvelnor-no-such-library.so.0");
  EXPECT_FALSE(missing.bind(f, "zlibVersion"));
  EXPECT_EQ(f, nullptr);
  eng::LateLibrary zlib("libz.so.1");
  EXPECT_FALSE(zlib.bind(f, "velnorNoSuchCall"));
  ASSERT_TRUE(zlib.bind(f, "zlibVersion"));
  EXPECT_STRNE(f(), "");
}
