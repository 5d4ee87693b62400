#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
// The third group starts with the version digit 4 and the fourth with 8, 9, a or b. Only lower
// case matches.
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

// What an identifier file holds: kept as the server would see it when the server takes it,
// else moved aside (never overwritten) for a fresh id, with a log line that says so.
TEST(PlatformDevice, AnIdTheServerTakesIsKeptAndOneItWouldRefuseIsMovedAside) {
  const std::string uuid = "0f1e2d3c-4b5a-4697-8887-a9b8c7d6e5f4";
  struct Case {
    std::string file;
    std::string id;  // "" for a fresh one
  };
  const Case cases[] = {
      {uuid + "\n", uuid},
      {"  " + uuid + "\r\n", uuid},
      {"0F1E2D3C-4B5A-4697-8887-A9B8C7D6E5F4", uuid},
      {"\xEF\xBB\xBF" + uuid + "\n", uuid},
      {"{" + uuid + "}\n", uuid},
      {"{0F1E2D3C-4B5A-4697-8887-A9B8C7D6E5F4}", uuid},
      {"android-9774d56d682e549c\n", "android-9774d56d682e549c"},
      {"not-a-uuid", "not-a-uuid"},
      {"", ""},
      {" \n\t", ""},
      {"\xEF\xBB\xBF", ""},
      {std::string(129, 'a'), ""},
      {"\xff\xfe\x00i\x00d", ""},
      {"two\nlines", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "device-id", c.file);
    std::vector<std::string> lines;
    const std::string id = eng::deviceUniqueId(dir.path(), [&](const std::string& l) { lines.push_back(l); });
    if (!c.id.empty()) {
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(readFile(dir / "device-id"), c.file) << "left as it is";
      EXPECT_TRUE(lines.empty()) << lines[0];
      continue;
    }
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    EXPECT_EQ(readFile(dir / "device-id"), id + "\n");
    EXPECT_EQ(eng::deviceUniqueId(dir.path()), id);
    const auto aside = filesStartingWith(dir.path(), "device-id.unusable-");
    ASSERT_EQ(aside.size(), 1u) << c.file;
    EXPECT_EQ(readFile(dir / aside[0]), c.file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("moved aside to"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(id), std::string::npos) << lines[0];
  }
}

// A FIFO or a link to /dev/zero in the file's place: refused at once (no wait for a writer,
// no endless read), moved aside like any file that can't be used.
TEST(PlatformDevice, AnIdFileThatIsNoFileIsRefusedWithoutWaitingOrReading) {
  for (const bool fifo : {true, false}) {
    TempDir dir;
    const std::string file = dir / "device-id";
    if (fifo)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_TRUE(platform_test::inBoundedChild([&] {
      std::vector<std::string> lines;
      const std::string id = eng::deviceUniqueId(dir.path(), [&](const std::string& l) { lines.push_back(l); });
      return std::regex_match(id, kUuidV4) && lines.size() == 1 &&
             lines[0].find("not a regular file") != std::string::npos && readFile(file) == id + "\n";
    })) << (fifo ? "FIFO" : "/dev/zero");
    EXPECT_EQ(filesStartingWith(dir.path(), "device-id.unusable-").size(), 1u);
  }
}

TEST(PlatformDevice, LanguageNameFromLocale) {
  // Case, the separator, the encoding and the @ part make no difference. An empty, C or POSIX
  // locale means English, while an unlisted language gives Unknown.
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
  // Tells a variable that was unset from one that was empty, so each can be restored as it was.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  // Three different languages, so the answer shows which variable was used.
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
