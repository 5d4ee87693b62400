// The real game program on its data folder: one game per folder, and a refused write is a
// failure the game survives.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "engine/platform/DataFolderLock.h"
#include "tests/support/TempDir.h"

namespace {

std::string dosyaOku(const std::string& yol) {
  std::ifstream in(yol, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void dosyaYaz(const std::string& yol, const std::string& metin) {
  std::ofstream(yol, std::ios::binary) << metin;
}

// Runs a shell line; the exit status of the game (or 128 + signal).
int calistir(const std::string& satir) {
  const int durum = std::system(("bash -c '" + satir + "'").c_str());
  return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
}

std::string oyun() { return VELNOR_GAME_BINARY; }

const char* kTercihler = R"({"version": 1, "ints": {"para": 4321, "EnIyiSkor": 77}, "texts": {"DIL": "TR"}})";

// Everything in the folder, names and contents, to tell whether anything was touched.
std::string klasorOzeti(const std::string& klasor) {
  std::string ozet;
  for (const auto& e : std::filesystem::directory_iterator(klasor)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    // Only a regular file's bytes: reading a FIFO would wait for a writer.
    ozet += e.path().filename().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) +
            "." + std::to_string(st.st_mtim.tv_nsec) + " " + (S_ISREG(st.st_mode) ? dosyaOku(e.path()) : "") + "\n";
  }
  return ozet;
}

TEST(TekOyun, SecondGameOnTheSameFolderSaysSoAndExitsWithoutWriting) {
  testsupport::TempDir dir;
  const std::string veri = dir / "veri";
  std::filesystem::create_directory(veri);
  dosyaYaz(veri + "/prefs.json", kTercihler);
  dosyaYaz(dir / "s.txt", "data-dir " + veri + "\npref int para 5\npref str DIL EN\nrun 30\n");

  // The first game: this test process holds the folder as a running game would.
  eng::DataFolderLock ilk;
  ASSERT_EQ(ilk.acquire(veri), eng::DataFolderLock::Result::Held);
  const std::string once = klasorOzeti(veri);

  const std::string basliksiz = oyun() + " --headless --scenario " + dir / "s.txt" + " --trace " +
                                dir / "t.jsonl" + " 2>" + dir / "hata1";
  EXPECT_EQ(calistir(basliksiz), eng::kSecondGameExitCode);
  EXPECT_NE(dosyaOku(dir / "hata1").find("already running on the data folder " + veri),
            std::string::npos)
      << dosyaOku(dir / "hata1");
  EXPECT_NE(dosyaOku(dir / "t.jsonl").find("already running"), std::string::npos);

  // In a window: the same line in the log, a message for the player, no frame drawn.
  const std::string pencereli = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + oyun() +
                                " --data-dir " + veri + " --screenshot " + dir / "shot.png" +
                                " --frames 2 >" + dir / "cikti2 2>&1";
  EXPECT_EQ(calistir(pencereli), eng::kSecondGameExitCode);
  EXPECT_NE(dosyaOku(dir / "cikti2").find("already running"), std::string::npos)
      << dosyaOku(dir / "cikti2");
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));

  EXPECT_EQ(klasorOzeti(veri), once);

  // Once the first game is gone, the folder is free again.
  ilk.release();
  EXPECT_EQ(calistir(basliksiz), 0) << dosyaOku(dir / "hata1");
  EXPECT_NE(dosyaOku(veri + "/prefs.json").find("\"para\": 5"), std::string::npos);
}

// A lock that can't be opened or isn't a plain file of the folder's: the game says so and
// exits as a second game does, writing nothing anywhere (a link's target is not made).
TEST(TekOyun, AFolderWhoseLockCannotBeTakenIsNotWrittenTo) {
  testsupport::TempDir dir;
  const std::string disari = dir / "outside";
  struct Durum {
    const char* ad;
    std::function<void(const std::string&)> kur;
  };
  const Durum durumlar[] = {
      {"a folder", [](const std::string& kilit) { std::filesystem::create_directory(kilit); }},
      {"a link", [&](const std::string& kilit) { std::filesystem::create_symlink(disari, kilit); }},
      {"a FIFO", [](const std::string& kilit) { ASSERT_EQ(mkfifo(kilit.c_str(), 0600), 0); }},
  };
  for (const Durum& d : durumlar) {
    const std::string veri = dir / "veri";
    std::filesystem::remove_all(veri);
    std::filesystem::create_directory(veri);
    dosyaYaz(veri + "/prefs.json", kTercihler);
    d.kur(veri + "/" + eng::DataFolderLock::kFileName);
    dosyaYaz(dir / "s.txt", "data-dir " + veri + "\npref int para 5\nrun 30\n");
    const std::string once = klasorOzeti(veri);
    EXPECT_EQ(calistir("timeout 20 " + oyun() + " --headless --scenario " + dir / "s.txt" + " 2>" + dir / "hata"),
              eng::kSecondGameExitCode)
        << d.ad;
    EXPECT_NE(dosyaOku(dir / "hata").find("cannot be locked"), std::string::npos) << d.ad << dosyaOku(dir / "hata");
    // In a window: the same line, a message for the player, no frame drawn.
    const std::string pencereli = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 " + oyun() +
                                  " --data-dir " + veri + " --screenshot " + dir / "shot.png" + " --frames 2 >" +
                                  dir / "cikti 2>&1";
    EXPECT_EQ(calistir(pencereli), eng::kSecondGameExitCode) << d.ad;
    EXPECT_NE(dosyaOku(dir / "cikti").find("cannot be locked"), std::string::npos) << d.ad;
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    EXPECT_EQ(klasorOzeti(veri), once) << d.ad;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(disari))) << d.ad;
  }
}

// Temporaries of writers killed mid-write are gone once a game holds the folder, before
// anything else is written.
TEST(TekOyun, AKilledWritersTemporariesGoWhenTheNextGameStarts) {
  testsupport::TempDir dir;
  const std::string veri = dir / "veri";
  std::filesystem::create_directories(veri + "/replays");
  dosyaYaz(veri + "/prefs.json", kTercihler);
  for (const char* kalan : {"/prefs.json.tmp-a1B2c3", "/replays/game-000004.vrpl.tmp-Zz9y8X",
                            "/replays/best.vrpl.pending.tmp-q1w2e3"})
    dosyaYaz(veri + kalan, "half a file");
  dosyaYaz(veri + "/notes.txt", "the player's own");
  dosyaYaz(dir / "s.txt", "scene Menu\ndata-dir " + veri + "\nrun 3\n");
  EXPECT_EQ(calistir(oyun() + " --headless --scenario " + dir / "s.txt"), 0);
  std::vector<std::string> adlar;
  for (const auto& e : std::filesystem::recursive_directory_iterator(veri))
    adlar.push_back(std::filesystem::relative(e.path(), veri).string());
  std::sort(adlar.begin(), adlar.end());
  EXPECT_EQ(adlar, (std::vector<std::string>{"instance.lock", "notes.txt", "prefs.json", "replays"}));
}

TEST(TekOyun, FileSizeLimitMakesAFailedWriteNotADeadGame) {
  testsupport::TempDir dir;
  const std::string veri = dir / "veri";
  std::filesystem::create_directory(veri);
  dosyaYaz(veri + "/prefs.json", kTercihler);
  // A preference larger than the limit below: its write is refused.
  dosyaYaz(dir / "s.txt", "data-dir " + veri + "\npref str pad " + std::string(200 * 1024, 'x') +
                              "\nrun 30\n");
  const std::string satir = "ulimit -f 64; exec " + oyun() + " --headless --scenario " +
                            dir / "s.txt" + " --trace " + dir / "t.jsonl";
  EXPECT_EQ(calistir(satir), 0);
  const std::string iz = dosyaOku(dir / "t.jsonl");
  EXPECT_NE(iz.find("prefs: write failed"), std::string::npos) << iz.substr(0, 2000);
  EXPECT_NE(iz.find("File too large"), std::string::npos);
  EXPECT_EQ(dosyaOku(veri + "/prefs.json"), kTercihler);
  for (const auto& e : std::filesystem::directory_iterator(veri))
    EXPECT_EQ(e.path().filename().string().find("prefs.json.tmp"), std::string::npos);
}

}  // namespace
