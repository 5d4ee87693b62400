/*
 * Checks stored preferences, atomic file writes, the data folder lock and the choice of data
 * directory against real temporary folders. Store tests open a folder, change values, then judge
 * the outcome by the raw file or by a second store opened on the same folder; they rely on changes
 * reaching the file while the first store is still open. Unusable preferences fall into two
 * groups: damaged ones are moved aside and the store starts afresh on disk, while unreadable or
 * newer ones stay in place and the run's changes live in memory. Cases that need a kill, a lowered
 * limit or a rival process fork a child, and most of those children report through their exit
 * status.
 */
#include <climits>
#include <cstdio>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlSystem.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/Json.h"
#include "engine/platform/KeyValueStore.h"
#include "test_platform_support.h"

using platform_test::filesStartingWith;
using platform_test::readFile;
using platform_test::writeFile;
using testsupport::TempDir;

namespace {

// Collects log lines so that a test can count and search them. The function from fn() holds a
// pointer to this object, so the object must stay alive and in place for as long as a store may
// log through it.
struct LogCapture {
  std::vector<std::string> lines;
  eng::KeyValueStore::LogFn fn() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
};

}  // namespace

// The file is checked twice: as raw JSON, which pins the layout without trusting the store's own
// reader, and then through a second store. INT_MIN and INT_MAX are the ends of what setInt can
// take, and "gone" shows that a deleted key leaves no trace in the file.
TEST(PlatformStore, ValuesSurviveReopenAndFileKeepsTypesApart) {
  TempDir dir;
  {
    eng::KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.path(), dir / "prefs.json");
    s.setInt("para", 130);
    s.setInt("min", INT_MIN);
    s.setInt("max", INT_MAX);
    s.setString("DIL", "TR");
    s.setString("name", "Çağrı & =#+ şöğ");
    s.setString("empty", "");
    s.setInt("gone", 5);
    s.deleteKey("gone");
  }
  const auto file = eng::parseJson(readFile(dir / "prefs.json"));
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)["version"], 1);
  EXPECT_EQ((*file)["ints"], (nlohmann::json{{"para", 130}, {"min", INT_MIN}, {"max", INT_MAX}}));
  EXPECT_EQ((*file)["texts"],
            (nlohmann::json{{"DIL", "TR"}, {"name", "Çağrı & =#+ şöğ"}, {"empty", ""}}));

  eng::KeyValueStore s;
  LogCapture log;
  ASSERT_TRUE(s.open(dir.path(), log.fn()));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(s.getInt("para"), 130);
  EXPECT_EQ(s.getInt("min"), INT_MIN);
  EXPECT_EQ(s.getInt("max"), INT_MAX);
  EXPECT_EQ(s.getString("name"), "Çağrı & =#+ şöğ");
  EXPECT_TRUE(s.hasKey("empty"));
  // A stored empty text is a value, so it wins over the default; "gone" below has no value and
  // gets its default of 7.
  EXPECT_EQ(s.getString("empty", "def"), "");
  EXPECT_FALSE(s.hasKey("gone"));
  EXPECT_EQ(s.getInt("gone", 7), 7);
  // dump() puts ints and texts into one flat object, which works only because a key never has both
  // types.
  EXPECT_EQ(s.dump(), (nlohmann::json{{"para", 130}, {"min", INT_MIN}, {"max", INT_MAX},
                                      {"DIL", "TR"}, {"name", "Çağrı & =#+ şöğ"}, {"empty", ""}}));
}

// Reading a key as the wrong type acts as if the key were missing: with k = 5, getString gives
// "def", and once k = "12", getInt gives the default 9 and does not convert the text to 12.
TEST(PlatformStore, IntAndTextReadsDoNotCross) {
  TempDir dir;
  eng::KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  s.setInt("k", 5);
  EXPECT_EQ(s.getString("k", "def"), "def");
  EXPECT_EQ(s.getInt("k", 9), 5);
  EXPECT_EQ(s.dump()["k"], 5);

  // Writing a text replaces the int: one key, one type.
  s.setString("k", "12");
  EXPECT_EQ(s.getInt("k", 9), 9);
  EXPECT_EQ(s.getString("k"), "12");
  EXPECT_EQ(s.dump()["k"], "12");

  // The first store is still open here, so the second sees the change of type only because it has
  // already been written to the file.
  eng::KeyValueStore again;
  ASSERT_TRUE(again.open(dir.path()));
  EXPECT_EQ(again.getInt("k", 9), 9);
  EXPECT_EQ(again.getString("k"), "12");
}

TEST(PlatformStore, MissingDirectoryIsCreated) {
  TempDir dir;
  const std::string nested = dir / "a/b/c";
  eng::KeyValueStore s;
  ASSERT_TRUE(s.open(nested));
  s.setInt("x", 1);
  eng::KeyValueStore again;
  ASSERT_TRUE(again.open(nested));
  EXPECT_EQ(again.getInt("x"), 1);
}

TEST(PlatformStore, UnusableDirectoryKeepsValuesInMemoryAndLogs) {
  TempDir dir;
  // A plain file as a parent folder makes creating "sub" fail for every user, root included, so no
  // permission tricks are needed.
  writeFile(dir / "plain-file", "x");
  eng::KeyValueStore s;
  LogCapture log;
  EXPECT_FALSE(s.open(dir / "plain-file/sub", log.fn()));
  EXPECT_FALSE(log.lines.empty());
  // The failed open has already logged, so the later check compares counts to show that setInt
  // added a line of its own.
  const size_t before = log.lines.size();
  s.setInt("para", 3);
  EXPECT_EQ(s.getInt("para"), 3);
  EXPECT_GT(log.lines.size(), before);  // the failed write was reported
}

// A SIGKILL can land anywhere inside a write; the file must still hold one complete version.
TEST(PlatformStore, FileStaysWholeWhenWriterIsKilledMidWrite) {
  TempDir dir;
  // A long text makes every write take a while, so kills often land inside one.
  const std::string pad(64 * 1024, 'x');
  // The fixed seed repeats the same sequence of delays on every run; where each kill lands still
  // depends on scheduling.
  std::mt19937 rng(20240611);
  int last = 0;
  constexpr int kKills = 100;
  for (int round = 0; round < kKills; ++round) {
    // Through this pipe the child tells the parent that its store is open and its writes are about
    // to start.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      eng::KeyValueStore s;
      s.open(dir.path(), [](const std::string&) {});
      int n = s.getInt("n", 0);
      // Start the parent's clock only now, so the random delays fall among the writes.
      (void)!write(ready[1], "r", 1);
      // "pad" carries the number about to be written to "n", so a reader can tell old from new.
      for (int i = 0; i < 5000; ++i) {
        s.setString("pad", pad + std::to_string(n + 1));
        s.setInt("n", ++n);
      }
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process.
      _exit(0);
    }
    // The parent must close its own copy of the write end, or the read below would never see end
    // of file if the child died early.
    close(ready[1]);
    char c;
    (void)!read(ready[0], &c, 1);  // returns at once should the child die before writing
    close(ready[0]);
    // Waits between 0 and 19999 microseconds, so the kills are spread from the very first write to
    // well into the loop.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    // Reaping the child first makes sure it is gone, so nothing changes the folder while it is
    // examined.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    // An early kill can come before the first file was ever put in place, so a missing file is
    // allowed.
    if (std::filesystem::exists(dir / "prefs.json")) {
      ASSERT_TRUE(eng::parseJson(readFile(dir / "prefs.json"))) << "round " << round;
    }
    eng::KeyValueStore s;
    LogCapture log;
    ASSERT_TRUE(s.open(dir.path(), log.fn()));
    ASSERT_TRUE(log.lines.empty()) << "round " << round << ": " << log.lines.front();
    // The killed writer's temporary file, if any, went with the reopening.
    ASSERT_TRUE(filesStartingWith(dir.path(), "prefs.json.tmp-").empty()) << "round " << round;
    const int n = s.getInt("n", 0);
    // Each child continues from the stored number, so a smaller one would mean that an older
    // version of the file had come back.
    EXPECT_GE(n, last) << "round " << round;
    if (s.hasKey("pad")) {
      const std::string p = s.getString("pad");
      ASSERT_EQ(p.substr(0, pad.size()), pad);
      const std::string tail = p.substr(pad.size());
      // Each set call is stored on its own, "pad" before "n". Going from 41 to 42, a kill between
      // the two leaves n=41 with tail 42, and a kill after both leaves n=42 with tail 42. Any
      // other pair would mix versions that never existed together.
      EXPECT_TRUE(tail == std::to_string(n) || tail == std::to_string(n + 1))
          << "round " << round << ": n=" << n << " pad tail=" << tail;
    }
    last = n;
  }
  // Guards against an empty success: if every child had been killed before storing anything, the
  // checks above would have had little to look at.
  EXPECT_GT(last, 0);
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.damaged").empty());
  std::printf("[ kills    ] %d writers killed mid-write, %d writes survived in all\n", kKills, last);
}

// Every kind of damage must end the same way: open succeeds, the store is empty, one line is
// logged, the old bytes are kept under another name, and the next change makes a normal file
// again.
TEST(PlatformStore, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
  TempDir dir;
  std::string valid;
  {
    eng::KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setInt("para", 250);
    s.setString("DIL", "EN");
    valid = readFile(dir / "prefs.json");
  }
  // Besides broken syntax, the cases cover valid JSON that breaks a rule of the format. 4294967296
  // is 2^32, too big for an int, and would become 0 if cut to 32 bits; "k" under both ints and
  // texts breaks the rule of one type per key. The last case has a text as long as the whole size
  // cap, so the JSON around it takes the file over.
  const std::vector<std::string> damaged = {
      "garbage \x01\x02 not json",
      "",
      valid.substr(0, valid.size() / 2),  // torn write
      "[1, 2, 3]",
      R"({"ints": {"para": 1}})",                                      // no version
      R"({"version": 1, "ints": [1]})",
      R"({"version": 1, "ints": {"para": "100"}})",
      R"({"version": 1, "ints": {"para": 1.5}})",
      R"({"version": 1, "ints": {"para": 4294967296}})",
      R"({"version": 1, "texts": {"DIL": 3}})",
      R"({"version": 1, "ints": {"k": 1}, "texts": {"k": "x"}})",
      R"({"version": 0, "ints": {"para": 1}})",
      // Valid, but far past what the game ever stores: not read, let alone rewritten whole.
      R"({"version": 1, "texts": {"pad": ")" + std::string(eng::KeyValueStore::kMaxFileBytes, 'x') + "\"}}",
  };
  // All cases share one directory, so each also checks that aside names never collide.
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    writeFile(dir / "prefs.json", damaged[i]);
    eng::KeyValueStore s;
    LogCapture log;
    ASSERT_TRUE(s.open(dir.path(), log.fn()));
    EXPECT_EQ(s.dump(), nlohmann::json::object());
    EXPECT_EQ(s.getInt("para", 100), 100);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];

    const auto aside = filesStartingWith(dir.path(), "prefs.json.damaged-");
    // Earlier cases leave their files behind, so case i must find i + 1 of them; fewer would mean
    // that one had been overwritten.
    ASSERT_EQ(aside.size(), i + 1);
    // Opening only moves the damaged file away; a new one appears with the first change, made
    // below.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
    bool kept = false;
    // Looks through all the names, so the test does not depend on how they sort.
    for (const auto& name : aside) kept = kept || readFile(dir / name) == damaged[i];
    EXPECT_TRUE(kept) << "damaged content not kept aside";

    s.setInt("para", 7);
    eng::KeyValueStore again;
    LogCapture log2;
    ASSERT_TRUE(again.open(dir.path(), log2.fn()));
    EXPECT_TRUE(log2.lines.empty());
    EXPECT_EQ(again.getInt("para"), 7);
    std::filesystem::remove(dir / "prefs.json");
  }
}

// A file a newer game wrote is whole, only not ours to read: the store runs on defaults in
// memory and never writes over it, as for a file that can't be read.
TEST(PlatformStore, FileOfANewerFormatVersionIsLeftUntouched) {
  TempDir dir;
  // Everything here but the version and "since2" would be readable as version 1, so getting the
  // default 100 and not 900 shows that the version decides before any value is taken.
  const std::string newer = R"({"version": 2, "ints": {"para": 900}, "texts": {"DIL": "TR"}, "since2": [1]})";
  writeFile(dir / "prefs.json", newer);
  eng::KeyValueStore s;
  LogCapture log;
  ASSERT_TRUE(s.open(dir.path(), log.fn()));
  EXPECT_EQ(s.getInt("para", 100), 100);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("newer"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("in memory"), std::string::npos) << log.lines[0];
  s.setInt("para", 5);
  EXPECT_EQ(s.getInt("para"), 5);
  EXPECT_FALSE(s.lastChangeStored());
  EXPECT_EQ(readFile(dir / "prefs.json"), newer);
  // The trailing dot matters: the prefix matches temporaries and files moved aside, but not
  // prefs.json itself.
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.").empty());
}

// A FIFO or a link to /dev/zero as the preferences: refused at once, without waiting for a
// writer or reading forever, and kept aside like a damaged file.
TEST(PlatformStore, PreferencesThatAreNoFileAreRefusedWithoutWaitingOrReading) {
  for (const bool fifo : {true, false}) {
    TempDir dir;
    const std::string file = dir / "prefs.json";
    if (fifo)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink("/dev/zero", file);
    // The callback folds all its checks into one bool for the caller. The file moved aside stays
    // on disk and is counted afterwards, outside the callback.
    EXPECT_TRUE(platform_test::inBoundedChild([&] {
      eng::KeyValueStore s;
      LogCapture log;
      // The open itself must succeed with exactly one line logged; the change that follows must
      // then reach a regular file under the old name.
      if (!s.open(dir.path(), log.fn()) || log.lines.size() != 1) return false;
      s.setInt("para", 7);
      return log.lines[0].find("not a regular file") != std::string::npos && s.lastChangeStored() &&
             readFile(file).find("\"para\": 7") != std::string::npos;
    })) << (fifo ? "FIFO" : "/dev/zero");
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.json.damaged-").size(), 1u);
  }
}

TEST(PlatformStore, AChangeThatWouldGrowTheFilePastItsCapStaysInMemory) {
  TempDir dir;
  eng::KeyValueStore s;
  LogCapture log;
  ASSERT_TRUE(s.open(dir.path(), log.fn()));
  s.setInt("para", 3);
  const std::string before = readFile(dir / "prefs.json");
  // The text alone is as long as the cap, so with the key and the JSON around it the file would
  // have to exceed it.
  s.setString("pad", std::string(eng::KeyValueStore::kMaxFileBytes, 'x'));
  EXPECT_FALSE(s.lastChangeStored());
  // The refused change leaves the earlier file byte for byte, so "para" remains stored.
  EXPECT_EQ(readFile(dir / "prefs.json"), before);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("in memory only"), std::string::npos) << log.lines[0];
}

TEST(PlatformStore, UnreadableFileStaysAndIsNeverWrittenOver) {
  TempDir dir;
  // A directory in the file's place opens but cannot be read, even for root.
  std::filesystem::create_directory(dir / "prefs.json");
  // The file inside lets the test see that the directory was neither emptied nor replaced.
  writeFile(dir / "prefs.json/keep", "x");
  eng::KeyValueStore s;
  LogCapture log;
  ASSERT_TRUE(s.open(dir.path(), log.fn()));
  EXPECT_EQ(s.dump(), nlohmann::json::object());
  EXPECT_EQ(s.getInt("para", 100), 100);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot read"), std::string::npos) << log.lines[0];
  s.setString("DIL", "TR");  // kept in memory for the run
  EXPECT_EQ(s.getString("DIL"), "TR");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.json"));
  EXPECT_EQ(readFile(dir / "prefs.json/keep"), "x");
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.").empty());

  // The second half depends on mode 0 blocking the read, which it does not do for root.
  if (geteuid() == 0) return;  // root reads files whatever their mode
  std::filesystem::remove_all(dir / "prefs.json");
  writeFile(dir / "prefs.json", R"({"version": 1, "ints": {"para": 900}})");
  chmod((dir / "prefs.json").c_str(), 0);
  eng::KeyValueStore locked;
  LogCapture log3;
  ASSERT_TRUE(locked.open(dir.path(), log3.fn()));
  EXPECT_EQ(locked.getInt("para", 100), 100);
  locked.setInt("para", 5);
  // Still one line after setInt: the open has already said that the file can't be read, and the
  // change does not log again.
  EXPECT_EQ(log3.lines.size(), 1u);
  // Readable again only so that the test can compare the contents; the 5 set above must not be in
  // them.
  chmod((dir / "prefs.json").c_str(), 0600);
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"version": 1, "ints": {"para": 900}})");
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.").empty());
}

// Two writers at once (two games before the folder lock, or any two callers) each rename
// only their own temporary file: every version a reader sees is one writer's whole text.
TEST(PlatformStore, ConcurrentWritersNeverMixTheirBytes) {
  TempDir dir;
  const std::string file = dir / "prefs.json";
  constexpr size_t kSize = 64 * 1024;
  std::vector<pid_t> writers;
  for (char c : {'a', 'b', 'c', 'd'}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string text(kSize, c);
      bool ok = true;
      // The write stands before "&& ok" so that it runs in every round; the other way round, one
      // failure would skip all later writes.
      for (int i = 0; i < 100; ++i) ok = eng::writeFileAtomically(file, text) && ok;
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int reads = 0;
  // Whole means the full 65536 bytes, all of one letter. The size is tested first, so t[0] is not
  // evaluated for an empty text.
  auto whole = [](const std::string& t) {
    return t.size() == kSize && t.find_first_not_of(t[0]) == std::string::npos;
  };
  // -1 marks a writer that has not been reaped yet; the status of an ended one replaces it, so no
  // child is waited for twice.
  std::vector<int> statuses(writers.size(), -1);
  for (bool running = true; running;) {
    running = false;
    for (size_t i = 0; i < writers.size(); ++i) {
      // With WNOHANG, waitpid returns 0 while the child still runs; the mark is then set again and
      // the loop goes round once more.
      if (statuses[i] == -1 && waitpid(writers[i], &statuses[i], WNOHANG) == 0) {
        statuses[i] = -1;
        running = true;
      }
    }
    const std::string t = readFile(file);
    // Before the first rename there is no file to read, so an empty result is not judged here. The
    // check after the loop does not allow for it, as all writers have ended by then.
    if (!t.empty()) {
      ++reads;
      ASSERT_TRUE(whole(t)) << "mixed or torn file after " << reads << " reads";
    }
  }
  for (int status : statuses)
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's write failed";
  EXPECT_TRUE(whole(readFile(file)));
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.").empty());
}

// With SIGXFSZ ignored (as the game does), a write past the file size limit is a failed
// write like a full disk: logged, the previous file intact, the program goes on.
TEST(PlatformStore, WriteRefusedBySizeLimitFailsAndKeepsTheOldFile) {
  TempDir dir;
  {
    eng::KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setInt("para", 250);
  }
  const std::string before = readFile(dir / "prefs.json");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The limit is lowered in a child because it holds for the whole process and, with the hard
  // limit lowered too, an unprivileged process could not raise it again.
  if (pid == 0) {
    // The default action of SIGXFSZ ends the process; when it is ignored, the write fails with
    // EFBIG, which is the "File too large" looked for below.
    signal(SIGXFSZ, SIG_IGN);
    // 64 bytes are far too few for the 4096-byte text, while reading the existing file is not
    // affected by this limit.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    eng::KeyValueStore s;
    std::vector<std::string> lines;
    s.open(dir.path(), [&](const std::string& l) { lines.push_back(l); });
    s.setString("pad", std::string(4096, 'x'));
    const bool logged = lines.size() == 1 && lines[0].find("write failed") != std::string::npos &&
                        lines[0].find("File too large") != std::string::npos;
    // Success also needs the new text to be readable from memory although it could not be stored.
    _exit(logged && s.getString("pad").size() == 4096 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the refused write was not logged as failed";
  EXPECT_EQ(readFile(dir / "prefs.json"), before);
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.json.").empty());
}

TEST(PlatformStore, OpeningRemovesTemporariesOfKilledWriters) {
  TempDir dir;
  // The suffix "Ab12Cd" has six characters and "keep" has four; only the first is taken for a
  // writer's leftover.
  writeFile(dir / "prefs.json.tmp-Ab12Cd", "half a wri");
  writeFile(dir / "prefs.json.tmp-keep", "not ours");  // not the pattern: left alone
  eng::KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_EQ(filesStartingWith(dir.path(), "prefs.json."),
            (std::vector<std::string>{"prefs.json.tmp-keep"}));
}

// The lock belongs to one open of the folder, not to the process: b is refused although a lives in
// the same process. A refused lock object stays usable, as b shows by taking another folder.
TEST(PlatformDataFolderLock, OneHolderPerFolder) {
  TempDir dir, other;
  eng::DataFolderLock a;
  ASSERT_EQ(a.acquire(dir.path()), eng::DataFolderLock::Result::Held);
  // Refused to a second open in this process as well as to another process.
  eng::DataFolderLock b;
  EXPECT_EQ(b.acquire(dir.path()), eng::DataFolderLock::Result::HeldByOther);
  EXPECT_FALSE(b.held());
  // The child inherits what a has open, yet its own fresh acquire must still be refused.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    eng::DataFolderLock c;
    _exit(c.acquire(dir.path()) == eng::DataFolderLock::Result::HeldByOther ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(b.acquire(other.path()), eng::DataFolderLock::Result::Held);

  // Releasing frees the folder at once, while a itself still exists.
  a.release();
  eng::DataFolderLock d;
  EXPECT_EQ(d.acquire(dir.path()), eng::DataFolderLock::Result::Held);

  std::string error;
  eng::DataFolderLock e;
  // acquire does not create missing folders, so this is Unavailable and not HeldByOther;
  // lockForGame below does create them.
  EXPECT_EQ(e.acquire(dir / "missing/sub", &error), eng::DataFolderLock::Result::Unavailable);
  EXPECT_FALSE(error.empty());
  std::vector<std::string> lines;
  auto logLine = [&](const std::string& l) { lines.push_back(l); };
  // d still holds this folder, so the game is turned away with one line that says why.
  EXPECT_FALSE(eng::lockForGame(e, dir.path(), logLine));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("already running"), std::string::npos) << lines[0];

  // A first run: the game's folder is made and held from the start.
  lines.clear();
  eng::DataFolderLock first, second;
  EXPECT_TRUE(eng::lockForGame(first, dir / "new/velnor", logLine));
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_FALSE(eng::lockForGame(second, dir / "new/velnor", logLine));
}

TEST(PlatformPaths, DataDirectoryFollowsXdgThenHome) {
  TempDir dir;
  // The values are copied before the first setenv, which may invalidate what getenv returned;
  // after that the pointers only tell whether a variable was set.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";

  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  setenv("HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(eng::sdl::SdlSystem().dataDirectory("velnor"), dir / "xdg/velnor");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/velnor"));

  // The XDG rules require an absolute path, so a relative value counts as not set and the lookup
  // falls back to HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(eng::sdl::SdlSystem().dataDirectory("velnor"), dir / "home/.local/share/velnor");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(eng::sdl::SdlSystem().dataDirectory("velnor"), dir / "home/.local/share/velnor");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.local/share/velnor"));

  // No else is needed here: XDG_DATA_HOME was already unset above, which is right if it was not
  // set at the start.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}
