#include <regex>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "test_platform_support.h"

using platform_test::filesStartingWith;
using platform_test::readFile;
using platform_test::writeFile;
using testsupport::TempDir;

namespace {
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
}

TEST(PlatformDevice, IdIsMadeOnceAndKeptPerDirectory) {
  TempDir a, b;
  const std::string id = eng::deviceUniqueId(a.path());
  EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
  EXPECT_EQ(eng::deviceUniqueId(a.path()), id);
  EXPECT_EQ(readFile(a / "device-id"), id + "\n");
  EXPECT_FALSE(std::filesystem::exists(a / "device-id.tmp"));

  const std::string other = eng::deviceUniqueId(b.path());
  EXPECT_TRUE(std::regex_match(other, kUuidV4)) << other;
  EXPECT_NE(other, id);
}

TEST(PlatformDevice, MalformedIdFileGetsAFreshId) {
  TempDir dir;
  for (const std::string bad : {"", "not-a-uuid\n", "ABCDEFAB-ABCD-4BCD-8BCD-ABCDEFABCDEF"}) {
    writeFile(dir / "device-id", bad);
    const std::string id = eng::deviceUniqueId(dir.path());
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    EXPECT_EQ(eng::deviceUniqueId(dir.path()), id);
  }
  // An id kept by an earlier run is read back as it stands, surrounding whitespace aside.
  writeFile(dir / "device-id", "  0f1e2d3c-4b5a-4697-8887-a9b8c7d6e5f4\r\n");
  EXPECT_EQ(eng::deviceUniqueId(dir.path()), "0f1e2d3c-4b5a-4697-8887-a9b8c7d6e5f4");
}

TEST(PlatformDevice, LanguageNameFromLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"tr_TR.UTF-8", "Turkish"},  {"tr_TR", "Turkish"},       {"tr-TR", "Turkish"},
      {"TR", "Turkish"},           {"en_US", "English"},       {"en_GB.ISO-8859-1", "English"},
      {"de", "German"},            {"de_AT@euro", "German"},   {"fr_CA.utf8", "French"},
      {"pt_BR", "Portuguese"},     {"zh_CN.GB18030", "Chinese"}, {"ja_JP", "Japanese"},
      {"nb_NO", "Norwegian"},      {"az_AZ", "Azerbaijani"},   {"ar_EG", "Arabic"},
      {"", "English"},             {"C", "English"},           {"C.UTF-8", "English"},
      {"POSIX", "English"},        {"xx_YY", "Unknown"},       {"klingon", "Unknown"},
  };
  for (const auto& [locale, name] : cases)
    EXPECT_EQ(eng::languageNameFromLocale(locale), name) << "locale '" << locale << "'";
}

TEST(PlatformDevice, SystemLanguageTakesLcAllThenLcMessagesThenLang) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  setenv("LC_ALL", "tr_TR.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(eng::systemLanguage(), "Turkish");
  setenv("LC_ALL", "", 1);  // set but empty counts as not set
  EXPECT_EQ(eng::systemLanguage(), "German");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(eng::systemLanguage(), "French");
  unsetenv("LANG");
  EXPECT_EQ(eng::systemLanguage(), "English");

  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(names[i], saved[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

// The identifier is the player's identity on the score server: a file that exists but can't
// be read is never replaced, and whatever the run ends up with, it keeps for the whole run.
TEST(PlatformDevice, UnreadableIdFileIsLeftAloneAndTheRunKeepsOneId) {
  TempDir dir;
  // A directory in the file's place exists but cannot be read, even for root.
  std::filesystem::create_directory(dir / "device-id");
  std::vector<std::string> lines;
  const std::string id = eng::deviceUniqueId(dir.path(), [&](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("temporary identifier"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::filesystem::is_directory(dir / "device-id"));

  auto& e = eng::engine();
  e.settings["data-dir"] = dir.path();
  const std::string runId = eng::app::deviceUniqueId();
  EXPECT_EQ(eng::app::deviceUniqueId(), runId);
  // Read once per run: what the disk says later does not change this run's identifier.
  std::filesystem::remove(dir / "device-id");
  writeFile(dir / "device-id", "0f1e2d3c-4b5a-4697-8887-a9b8c7d6e5f4\n");
  EXPECT_EQ(eng::app::deviceUniqueId(), runId);
  e.settings.erase("data-dir");
}

TEST(PlatformDevice, NewIdThatCannotBeStoredIsStillTheRunsOneId) {
  TempDir dir;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // No byte may be written: the fresh identifier can't be stored.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    std::vector<std::string> lines;
    const int sink = eng::addLogSink([&](const std::string& l) { lines.push_back(l); });
    eng::setLogEcho(false);
    eng::engine().settings["data-dir"] = dir.path();
    const std::string first = eng::app::deviceUniqueId();
    bool same = true;
    for (int i = 0; i < 5; ++i) same = same && eng::app::deviceUniqueId() == first;
    eng::removeLogSink(sink);
    const bool logged = lines.size() == 1 && lines[0].find("cannot store") != std::string::npos;
    _exit(same && logged && std::regex_match(first, kUuidV4) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "device-id"));
  EXPECT_TRUE(filesStartingWith(dir.path(), "device-id.").empty());
}
