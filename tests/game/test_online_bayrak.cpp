// Flag lookup: exact codes to picture indexes, the pictures loaded once on first use, and
// the table the flag pictures are generated from.
#include <fstream>

#include "online/Bayrak.h"
#include "test_online_support.h"

using velnor::Bayrak;

namespace {

// The pictures sit in a static table that outlives a test, so the state is reset on both sides;
// the first lookup test relies on an empty table.
class BayrakTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::resetProcessState(); }
  void TearDown() override { eng::resetProcessState(); }
};

// A null picture becomes "<yok>", so it can be compared and printed like a name.
std::string resimAdi(const eng::SpritePtr& s) { return s ? s->name() : std::string("<yok>"); }

TEST_F(BayrakTest, CodesFindTheirPictureByExactMatch) {
  onlinetest::BayrakKlasoru klasor;
  EXPECT_TRUE(Bayrak::sprites.empty()) << "nothing is loaded before the first lookup";
  struct Durum {
    // Optional, because an absent code finds nothing while an empty one finds picture 000.
    std::optional<std::string> kod;
    const char* resim;
  };
  const Durum durumlar[] = {
      {"TR", "222"}, {"US", "230"}, {"UK", "229"}, {"AD", "001"}, {"ZV", "246"}, {"BI", "036"},
      {"", "000"},   {"tr", "<yok>"}, {"GB", "<yok>"}, {"TR ", "<yok>"}, {" TR", "<yok>"},
      {std::nullopt, "<yok>"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.kod.value_or("<absent>"));
    EXPECT_EQ(resimAdi(Bayrak::getBayrak(d.kod)), d.resim);
  }
  // Indexes run from 000 to 246, the picture of "ZV".
  EXPECT_EQ(Bayrak::sprites.size(), 247u);
}

TEST_F(BayrakTest, PicturesAreLoadedOnceAndKept) {
  onlinetest::BayrakKlasoru klasor;
  const auto ilk = Bayrak::getBayrak("TR");
  ASSERT_TRUE(ilk);
  const auto* tablo = Bayrak::sprites.data();
  EXPECT_EQ(Bayrak::getBayrak("TR"), ilk);
  // The same data address shows that the second lookup did not rebuild the table.
  EXPECT_EQ(Bayrak::sprites.data(), tablo);
}

TEST_F(BayrakTest, MissingOrShortFolderGivesNoPictureInsteadOfABadIndex) {
  testsupport::TempDir bos;
  const std::string eski = eng::assetRoot();
  std::filesystem::create_directories(bos / "zBayraklar");
  // Two pictures only: index 1 for "AD" is still inside, 222 for "TR" lies past the end.
  std::ofstream(bos / "zBayraklar/manifest.txt") << "000.png\n001.png\n";
  eng::setAssetRoot(bos.path());
  EXPECT_EQ(resimAdi(Bayrak::getBayrak("AD")), "001");
  EXPECT_EQ(Bayrak::getBayrak("TR"), nullptr);
  // Drops the two loaded pictures, so the next lookup has to load again, now from a folder that
  // does not exist.
  eng::resetProcessState();
  eng::setAssetRoot(bos / "yok");
  EXPECT_EQ(Bayrak::getBayrak(""), nullptr);
  eng::setAssetRoot(eski);
}

// The flag pictures are drawn in the order of the tool's code table: the two must agree.
TEST_F(BayrakTest, TableMatchesTheFlagToolsTable) {
  std::ifstream in(VELNOR_FLAG_CODES_FILE);
  ASSERT_TRUE(in) << VELNOR_FLAG_CODES_FILE;
  std::vector<std::string> satirlar;
  for (std::string s; std::getline(in, s);) satirlar.push_back(s);
  // Has to stop the test on a mismatch, since the loop uses the file's length to index the code
  // table.
  ASSERT_EQ(satirlar.size(), Bayrak::KodSayisi);
  for (std::size_t i = 0; i < satirlar.size(); ++i) EXPECT_EQ(Bayrak::UlkeKodlari[i], satirlar[i]) << "entry " << i;
}

}  // namespace
