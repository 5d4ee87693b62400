// Vibration stand-ins and asset folder manifests.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/AssetFolder.h"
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
