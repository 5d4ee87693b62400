// Replays: a scripted game is recorded and stored at its end, plays back exactly, fails at
// the frame where a moved input first makes a difference, can be watched from the score
// list (faster, without touching the player's preferences or the score server), turns into
// a scenario, and a file that cannot be read is skipped with a log line.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/headless/Scenario.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Replay.h"
#include "engine/platform/AtomicFile.h"
#include "replay/KayitDeposu.h"
#include "test_scenario_support.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A game to its end: every kind of input (a swipe, a tap, keys, the pause button and the
// pause menu's continue, the app sent away and back), straight pieces stood up and dropped
// onto each other until one rests in the top rows.
std::string oyunMetni(const std::string& klasor) {
  std::string s = "scene Oyun\nseed 7\ndata-dir " + klasor + "\nrandom 28";
  for (int i = 0; i < 60; ++i) s += " 0";
  s += "\nat 3 pointer-down 540 900\nat 4 pointer-move 600 905\nat 5 pointer-move 630 910\nat 6 pointer-up 630 910\n"
       "at 20 pointer-down 300 700\nat 21 pointer-up 302 701\n"
       "at 30 click ButonMenu\nat 40 click ButonBMDevam\n"
       "at 45 app-pause\nat 47 app-resume\nat 52 click ButonBMDevam\n";
  for (int f = 60; f <= 360; f += 50) {
    s += "at " + std::to_string(f) + " key-down Up\nat " + std::to_string(f + 1) + " key-up Up\n";
    s += "at " + std::to_string(f + 2) + " key-down Down\nat " + std::to_string(f + 3) + " key-up Down\n";
  }
  return s + "run 700\n";
}

eng::Replay oku(const std::string& yol) {
  eng::Replay r;
  std::string hata;
  auto veri = eng::readWholeFile(yol);
  EXPECT_TRUE(veri && eng::decodeReplay(*veri, r, hata)) << yol << ": " << hata;
  return r;
}

void yaz(const std::string& yol, const std::string& veri) { std::ofstream(yol, std::ios::binary) << veri; }

nlohmann::json dogrula(const std::string& yol) {
  auto res = gametest::runScenario("scene Oyun\nreplay " + yol + "\nrun 3000\n");
  return res.state["replay"]["verdict"];
}

int oyunCalistir(const std::string& argumanlar) {
  const int durum = std::system((std::string(VELNOR_GAME_BINARY) + " " + argumanlar + " >/dev/null 2>&1").c_str());
  return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
}

// One recorded game, shared by the tests (each copies the folder before changing it).
struct Kayitli {
  testsupport::TempDir klasor;
  eng::RunResult oyun;
  std::string enIyi, son;
  Kayitli() {
    oyun = gametest::runScenario(oyunMetni(klasor.path()));
    enIyi = klasor / "replays/best.vrpl";
    son = klasor / "replays/game-000001.vrpl";
  }
};
Kayitli& kayitli() {
  static Kayitli k;
  return k;
}

TEST(Kayit, AScriptedGameIsStoredAtItsEndAndPlaysBackAsRecorded) {
  auto& k = kayitli();
  const auto sahneler = gametest::eventsOf(k.oyun).scenes();
  ASSERT_TRUE(sahneler.size() >= 2 && sahneler[1] == "SkorListesi") << "the game did not end";
  ASSERT_TRUE(fs::exists(k.son));
  ASSERT_TRUE(fs::exists(k.enIyi));
  EXPECT_LT(fs::file_size(k.son), 2048u) << "a few hundred bytes for a short game";
  const eng::Replay r = oku(k.son);
  EXPECT_EQ(r.note("puan"), std::to_string(k.oyun.state["result"]["Puan"].get<int>()));
  EXPECT_EQ(r.random.seed, 7u);
  using K = eng::ReplayEvent::Kind;
  bool tiklama = false, durdu = false, isaretci = false;
  for (auto& e : r.events) {
    tiklama |= e.kind == K::Click && r.textOf(e) == "ButonMenu";
    durdu |= e.kind == K::AppPause;
    isaretci |= e.kind == K::PointerMove && e.frame == 5;
  }
  EXPECT_TRUE(tiklama && durdu && isaretci);

  const auto karar = dogrula(k.enIyi);
  EXPECT_EQ(karar["same"], true) << karar;
  EXPECT_EQ(oyunCalistir("--headless --replay " + k.enIyi + " --verify"), 0);
}

TEST(Kayit, AnInputMovedByOneFrameFailsVerificationAtTheFrameItFirstDiffers) {
  auto& k = kayitli();
  const eng::Replay asil = oku(k.son);
  testsupport::TempDir d;
  // The key that stands the third piece up (frame 160), one frame later and one earlier:
  // one byte of the file's frame steps changes, and the game first differs at the earlier
  // of the two frames.
  for (int kayma : {1, -1}) {
    eng::Replay r = asil;
    bool bulundu = false;
    for (auto& e : r.events)
      if (e.kind == eng::ReplayEvent::Kind::KeyDown && e.key == eng::Key::Up && e.frame == 160) {
        e.frame += kayma;
        bulundu = true;
      }
    ASSERT_TRUE(bulundu);
    const std::string yol = d / ("kayma" + std::to_string(kayma) + ".vrpl");
    yaz(yol, eng::encodeReplay(r));
    const auto karar = dogrula(yol);
    EXPECT_EQ(karar["same"], false) << kayma;
    EXPECT_EQ(karar["firstDifference"], kayma > 0 ? 160 : 159) << karar;
    EXPECT_EQ(oyunCalistir("--headless --replay " + yol + " --verify"), 1);
  }
}

TEST(Kayit, AFileThatCannotBeReadIsSkippedWithALogLine) {
  auto& k = kayitli();
  const std::string dogru = *eng::readWholeFile(k.enIyi);
  std::string yeniSurum = dogru;
  yeniSurum[4] = 9;
  std::string bozuk = dogru;
  bozuk[bozuk.size() / 2] ^= 0x55;
  const std::pair<const char*, std::string> durumlar[] = {
      {"unknown version 9", yeniSurum},
      {"damaged", bozuk},
      {"damaged", dogru.substr(0, dogru.size() - 3)},
      {"not a replay file", "not a replay at all"},
  };
  for (auto& [neden, veri] : durumlar) {
    testsupport::TempDir d;
    fs::create_directories(d / "replays");
    yaz(d / "replays/best.vrpl", veri);
    // The score list shows no Watch button for it, and says why.
    auto run = gametest::runScreen("scene SkorListesi\nserver http://127.0.0.1:9\ndata-dir " + d.path() +
                                       "\nlanguage English\nrun 5\n",
                                   R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])");
    EXPECT_TRUE(gametest::eventsOf(run.res).logged(std::string("skipped (") + neden)) << neden;
    EXPECT_FALSE(run.res.state["texts"].dump().find("Watch") != std::string::npos) << neden;
    EXPECT_EQ(oyunCalistir("--headless --replay " + (d / "replays/best.vrpl") + " --verify"), 2) << neden;
  }
}

// A one-frame game on a 1080x1920 screen that scored `puan`.
eng::Replay birKare(const std::string& puan) {
  eng::Replay r;
  r.screenWidth = 1080;
  r.screenHeight = 1920;
  r.frameTimes = {1.0f / 60.0f};
  r.notes["puan"] = puan;
  return r;
}

// A folder whose best is 10 with its replay, for a game that scores 28.
struct EskiRekor {
  testsupport::TempDir d;
  EskiRekor() {
    fs::create_directories(d / "replays");
    yaz(d / "prefs.json", R"({"version": 1, "ints": {"EnIyiSkor": 10}, "texts": {"DIL": "EN"}})");
    yaz(d / "replays/best.vrpl", eng::encodeReplay(birKare("10")));
  }
  // What the player finds on the next start: the best score, and the score of the replay the
  // score list offers to watch (-1 for no Watch button).
  std::pair<int, int> sonra() {
    auto run = gametest::runScreen("scene SkorListesi\nserver http://127.0.0.1:9\ndata-dir " + d.path() +
                                       "\nlanguage English\nrun 5\n",
                                   R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])");
    const bool izle = run.res.state["texts"].dump().find("Watch") != std::string::npos;
    EXPECT_FALSE(fs::exists(d / "replays/best.vrpl.pending")) << "left pending";
    return {run.res.state["prefs"]["EnIyiSkor"].get<int>(), izle ? velnor::KayitDeposu::Puan(oku(d / "replays/best.vrpl")) : -1};
  }
};

const char* gOldurulduguAdim = nullptr;

// A kill after each write of a game's end (injected where it falls, in a child process), and
// a write the system refuses: the best score has its replay, or the old best keeps its own.
TEST(Kayit, ABestScoreAndItsReplayAreStoredTogetherOrNotAtAll) {
  struct Oldurme {
    const char* adim;  // nullptr: the game is not killed
    std::pair<int, int> beklenen;
  };
  for (const Oldurme& o : {Oldurme{"son-oyun", {10, 10}}, Oldurme{"bekleyen", {10, 10}},
                           Oldurme{"skor", {28, 28}}, Oldurme{nullptr, {28, 28}}}) {
    EskiRekor f;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      gOldurulduguAdim = o.adim;
      velnor::KayitDeposu::AdimBitti = [](const char* adim) {
        if (gOldurulduguAdim && std::strcmp(adim, gOldurulduguAdim) == 0) _exit(0);
      };
      gametest::runScenario(oyunMetni(f.d.path()));
      _exit(o.adim ? 1 : 0);
    }
    int durum = 0;
    ASSERT_EQ(waitpid(pid, &durum, 0), pid);
    ASSERT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0) << (o.adim ? o.adim : "no kill");
    EXPECT_EQ(f.sonra(), o.beklenen) << (o.adim ? o.adim : "no kill");
  }

  // Refused writes: the replay, grown past 1 KB by text typed during the game (which plays
  // no part in it), under a 1 KB file size limit; the preferences, padded to 200 KB, under a
  // 64 KB one.
  std::string yazilan;
  uint32_t x = 1;
  for (int f = 70; f < 170; ++f) {
    yazilan += "at " + std::to_string(f) + " text ";
    for (int i = 0; i < 12; ++i) yazilan += static_cast<char>('a' + ((x = x * 1103515245u + 12345u) >> 16) % 26);
    yazilan += "\n";
  }
  struct Ret {
    const char* sinir;
    std::string ek;
  };
  for (const Ret& r : {Ret{"1", yazilan}, Ret{"64", "pref str pad " + std::string(200 * 1024, 'x') + "\n"}}) {
    EskiRekor f;
    const std::string senaryo = f.d / "s.txt";
    std::string metin = oyunMetni(f.d.path());
    metin.insert(metin.rfind("run "), r.ek);
    yaz(senaryo, metin);
    const std::string satir = "bash -c 'ulimit -f " + std::string(r.sinir) + "; exec " + VELNOR_GAME_BINARY +
                              " --headless --scenario " + senaryo + " --trace " + (f.d / "t.jsonl") +
                              "' >/dev/null 2>&1";
    const int durum = std::system(satir.c_str());
    EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 0) << r.sinir;
    if (r.ek == yazilan)  // the small preferences went through (the trace did not)
      EXPECT_NE(eng::readWholeFile(f.d / "prefs.json")->find("NORMAL"), std::string::npos);
    else
      EXPECT_NE(eng::readWholeFile(f.d / "t.jsonl")->find("prefs: write failed"), std::string::npos);
    EXPECT_EQ(f.sonra(), std::pair(10, 10)) << r.sinir;
  }
}

TEST(Kayit, TheWatchButtonSpeaksThePlayersLanguage) {
  auto& k = kayitli();
  for (auto [dil, yazi] : {std::pair{"EN", "Watch"}, std::pair{"TR", "İzle"}}) {
    testsupport::TempDir d;
    fs::create_directories(d / "replays");
    fs::copy_file(k.enIyi, d / "replays/best.vrpl");
    auto run = gametest::runScreen("scene SkorListesi\nserver http://127.0.0.1:9\ndata-dir " + d.path() +
                                       "\npref str DIL " + dil + "\nrun 3\n",
                                   R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])");
    bool bulundu = false;
    for (auto& [yol, metin] : run.res.state["texts"].items())
      if (yol.find("IzleBtnText") != std::string::npos) bulundu = metin == yazi;
    EXPECT_TRUE(bulundu) << dil << " " << run.res.state["texts"].dump();
  }
}

TEST(Kayit, TheLastTwentyGamesAndTheBestAreKept) {
  testsupport::TempDir d;
  auto& e = eng::engine();
  e.settings["data-dir"] = d.path();
  // A damaged best is kept aside and replaced by the next game.
  fs::create_directories(d / "replays");
  yaz(d / "replays/best.vrpl", "VRPL\x01garbage");
  yaz(d / "replays/game-000009.vrpl.tmp-abc123", "half a file");
  eng::setLogEcho(false);
  eng::Replay r;
  r.screenWidth = 1080;
  r.screenHeight = 1920;
  r.frameTimes = {1.0f / 60.0f};
  for (int i = 1; i <= 22; ++i) {
    r.notes["puan"] = std::to_string(i == 7 ? 500 : i);
    velnor::KayitDeposu::Kaydet(r);
  }
  const auto son = velnor::KayitDeposu::SonOyunlar();
  ASSERT_EQ(son.size(), 20u);
  EXPECT_EQ(fs::path(son.front()).filename(), "game-000003.vrpl");
  EXPECT_EQ(fs::path(son.back()).filename(), "game-000022.vrpl");
  EXPECT_EQ(velnor::KayitDeposu::Puan(oku(d / "replays/best.vrpl")), 500);
  EXPECT_FALSE(fs::exists(d / "replays/game-000009.vrpl.tmp-abc123")) << "a killed writer's temporary";
  // A second damaged best goes aside beside the first, which stays as it was.
  yaz(d / "replays/best.vrpl", "VRPL\x01more garbage");
  r.notes["puan"] = "600";
  velnor::KayitDeposu::Kaydet(r);
  std::vector<std::string> kenarda;
  for (auto& f : fs::directory_iterator(d / "replays"))
    if (f.path().filename().string().rfind("best.vrpl.damaged-", 0) == 0) kenarda.push_back(*eng::readWholeFile(f.path()));
  std::sort(kenarda.begin(), kenarda.end());
  EXPECT_EQ(kenarda, (std::vector<std::string>{"VRPL\x01garbage", "VRPL\x01more garbage"}));
  e.settings.erase("data-dir");
}

TEST(Kayit, WithoutADataFolderNothingIsStored) {
  testsupport::TempDir d;
  const auto was = fs::current_path();
  fs::current_path(d.path());
  auto& e = eng::engine();
  e.settings.erase("data-dir");
  eng::setLogEcho(false);
  eng::Replay r;
  r.frameTimes = {1.0f / 60.0f};
  r.notes["puan"] = "10";
  velnor::KayitDeposu::Kaydet(r);
  EXPECT_FALSE(velnor::KayitDeposu::EnIyi().has_value());
  fs::current_path(was);
  EXPECT_TRUE(fs::is_empty(d.path())) << "a replay went to the working directory";
}

TEST(Kayit, TheBestGameIsWatchedFromTheScoreListAtFourTimesWithoutChangingAnything) {
  auto& k = kayitli();
  testsupport::TempDir d;
  fs::copy(k.klasor.path(), d.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(d / "instance.lock");
  const std::string onceki = *eng::readWholeFile(d / "prefs.json");
  const int kareler = oku(k.enIyi).frames();
  const std::string metin = "scene SkorListesi\nserver http://127.0.0.1:9\ndata-dir " + d.path() +
                            "\nlanguage English\nat 5 click IzleButon\nat 60 click Izle4x\nrun 300\n";
  auto run = gametest::runScreen(metin, R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])");
  const auto ev = gametest::eventsOf(run.res);
  EXPECT_EQ(run.scenes, (std::vector<std::string>{"SkorListesi", "Oyun", "SkorListesi"}));
  // The whole game and its last second in far fewer steps than frames.
  const int oyunda = ev.sceneFrame("Oyun");
  ASSERT_GE(oyunda, 0);
  EXPECT_GT(run.res.state["frame"].get<int>() - 300, (kareler - 60) / 2) << "watched faster";
  EXPECT_TRUE(ev.logged("replay verified"));
  for (auto& u : run.urls) EXPECT_EQ(u.find("yeniskor"), std::string::npos) << u;
  EXPECT_EQ(*eng::readWholeFile(d / "prefs.json"), onceki) << "coins, best score and run counter untouched";
  EXPECT_FALSE(fs::exists(d / "replays/game-000002.vrpl")) << "watching records nothing";
  EXPECT_EQ(run.res.state["scene"], "SkorListesi");
}

// The app sent away while a replay is watched: the playback holds (the viewer's speed keys
// do not start it) and goes on at its speed on return, still frame for frame.
TEST(Kayit, AWatchedReplayHoldsWhileTheAppIsAwayAndGoesOnAfter) {
  const std::string yol = kayitli().enIyi;
  struct Durum {
    const char* olaylar;
    int adim, kare, hiz;
  };
  // Frames played: one a step at 1x, two at 2x, none while away.
  const Durum durumlar[] = {
      {"at 70 app-pause\nat 90 key-down Right\nat 100 key-down Left\n", 120, 70, 0},
      {"at 10 key-down Right\nat 40 app-pause\nat 60 app-resume\n", 65, 10 + 30 * 2 + 5 * 2, 2},
  };
  for (const Durum& d : durumlar) {
    auto res = gametest::runScenario("scene Oyun\nreplay " + yol + "\n" + d.olaylar + "run " + std::to_string(d.adim) + "\n");
    const auto& j = res.state["replay"];
    EXPECT_EQ(j["frame"], d.kare) << d.olaylar << j;
    EXPECT_EQ(j["speed"], d.hiz) << d.olaylar << j;
  }
  auto res = gametest::runScenario("scene Oyun\nreplay " + yol + "\nat 70 app-pause\nat 120 app-resume\nrun 3000\n");
  EXPECT_EQ(res.state["replay"]["verdict"]["same"], true) << res.state["replay"];
}

// Watching asks nothing of the advert service; the menu after it sets the player's adverts
// up as on any first showing.
TEST(Kayit, AWatchedReplayLoadsNoAdvert) {
  auto& k = kayitli();
  testsupport::TempDir d;
  fs::copy(k.klasor.path(), d.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(d / "instance.lock");
  auto run = gametest::runScreen("scene SkorListesi\nserver http://127.0.0.1:9\ndata-dir " + d.path() +
                                     "\nlanguage English\nat 5 click IzleButon\n"
                                     "at 60 click Izle4x\nat 300 click AnaMenuButon\nrun 400\n",
                                 R"([{"sira":1,"puan":900,"isim":"Ada","ulke":"TR"}])");
  const auto ev = gametest::eventsOf(run.res);
  ASSERT_EQ(run.scenes, (std::vector<std::string>{"SkorListesi", "Oyun", "SkorListesi", "Menu"}));
  ASSERT_TRUE(ev.logged("replay verified"));
  const int menu = ev.sceneFrame("Menu");
  std::vector<std::string> istekler;
  for (auto& e : ev.of("ad")) {
    EXPECT_GE(e["frame"].get<int>(), menu) << e;
    istekler.push_back(e["unit"].get<std::string>() + " " + e["action"].get<std::string>());
  }
  EXPECT_EQ(istekler, (std::vector<std::string>{"video load", "interstitial load"}));
}

TEST(Kayit, AGameStartedFromScriptedBoardLinesReplaysAndTurnsIntoAScenario) {
  testsupport::TempDir d;
  std::string metin = *eng::readWholeFile(VELNOR_SCENARIO_DIR "/gameover.txt");
  gametest::runScenario(metin + "data-dir " + d.path() + "\n");
  const std::string yol = d / "replays/game-000001.vrpl";
  ASSERT_TRUE(fs::exists(yol));
  EXPECT_EQ(dogrula(yol)["same"], true);
  const std::string senaryo = d / "oyun.txt";
  ASSERT_EQ(oyunCalistir("--replay " + yol + " --to-scenario " + senaryo), 0);
  EXPECT_NE(eng::readWholeFile(senaryo)->find("board 6 .X............."), std::string::npos);
  auto res = gametest::runScenario(*eng::readWholeFile(senaryo));
  EXPECT_EQ(res.state["gameOver"], true);
  EXPECT_EQ(res.state["result"]["Puan"], std::stoi(oku(yol).note("puan")));
  EXPECT_EQ(res.state["board"][2], ".X.............") << "the piece stood up on the scripted box";
}

// The replayed board rows borrow the first frame's set-up hook and give it back: after the
// first frame it is the runner's own again, as in a run that replays nothing.
TEST(Kayit, ReplayedBoardLinesLeaveTheFirstFrameHookAsTheyFoundIt) {
  testsupport::TempDir d;
  gametest::runScenario(*eng::readWholeFile(VELNOR_SCENARIO_DIR "/gameover.txt") + "data-dir " + d.path() + "\n");
  const std::string yol = d / "replays/game-000001.vrpl";
  ASSERT_TRUE(fs::exists(yol));
  auto kancaTuru = [](const std::string& metin) {
    velnor::registerScenes();
    eng::Scenario sc;
    std::string hata;
    EXPECT_TRUE(eng::parseScenario(metin, sc, hata)) << hata;
    eng::HeadlessRunner runner;
    std::string tur = "none";
    runner.afterFrame = [&](int f) {
      if (f == 0 && eng::engine().onFirstFrameSetUp) tur = eng::engine().onFirstFrameSetUp.target_type().name();
    };
    runner.run(sc);
    return tur;
  };
  EXPECT_EQ(kancaTuru("scene Oyun\nreplay " + yol + "\nrun 3\n"), kancaTuru("scene Oyun\nrun 3\n"));
}

TEST(Kayit, AReplayTurnsIntoAScenarioThatPlaysTheSameGame) {
  auto& k = kayitli();
  testsupport::TempDir d;
  const std::string senaryo = d / "oyun.txt";
  ASSERT_EQ(oyunCalistir("--replay " + k.enIyi + " --to-scenario " + senaryo), 0);
  auto res = gametest::runScenario(*eng::readWholeFile(senaryo));
  const eng::Replay r = oku(k.enIyi);
  EXPECT_EQ(res.state["gameOver"], true);
  EXPECT_EQ(res.state["result"]["Puan"], std::stoi(r.note("puan")));
  EXPECT_EQ(res.state["lines"], std::stoi(r.note("cubuk")));
  EXPECT_EQ(res.state["time"], std::stof(r.note("sure")));
}

// The writer and the reader agree on every game, one of no frames included, and a file is
// read to its very end: a byte appended to it is damage.
TEST(Kayit, AReplayReadsBackWholeFromNoFramesOnAndNothingMayFollowIt) {
  eng::Replay bos;
  bos.screenWidth = 1080;
  bos.screenHeight = 1920;
  bos.notes["puan"] = "0";
  for (const eng::Replay& r : {bos, oku(kayitli().son)}) {
    const std::string veri = eng::encodeReplay(r);
    eng::Replay out;
    std::string hata;
    ASSERT_TRUE(eng::decodeReplay(veri, out, hata)) << r.frames() << " frames: " << hata;
    EXPECT_EQ(out.frames(), r.frames());
    EXPECT_EQ(out.events.size(), r.events.size());
    EXPECT_EQ(eng::encodeReplay(out), veri);
    for (const std::string& ek : {std::string(1, '\0'), std::string("x"), veri}) {
      EXPECT_FALSE(eng::decodeReplay(veri + ek, out, hata)) << r.frames() << " frames, " << ek.size() << " more";
      EXPECT_EQ(hata, "damaged: bytes after the end");
    }
  }
}

// A last-games file numbered at the top of the names (put there by hand) does not make
// every new game overwrite the one file past it: the kept games are numbered again.
TEST(Kayit, ALastGameNumberedAtTheTopIsNumberedAgainNotWrittenOver) {
  testsupport::TempDir d;
  auto& e = eng::engine();
  e.settings["data-dir"] = d.path();
  fs::create_directories(d / "replays");
  eng::Replay r = birKare("1");
  yaz(d / "replays/game-000005.vrpl", eng::encodeReplay(r));
  r.notes["puan"] = "2";
  yaz(d / "replays/game-999999999.vrpl", eng::encodeReplay(r));
  eng::setLogEcho(false);
  for (int puan : {3, 4, 5}) {
    r.notes["puan"] = std::to_string(puan);
    velnor::KayitDeposu::Kaydet(r);
  }
  std::vector<std::string> puanlar;
  for (auto& yol : velnor::KayitDeposu::SonOyunlar())
    puanlar.push_back(fs::path(yol).filename().string() + " " + oku(yol).note("puan"));
  EXPECT_EQ(puanlar, (std::vector<std::string>{"game-000001.vrpl 1", "game-000002.vrpl 2", "game-000003.vrpl 3",
                                               "game-000004.vrpl 4", "game-000005.vrpl 5"}));
  e.settings.erase("data-dir");
}

// A file that isn't a file in the place of one the game reads, and a best replay of 3 GB (a
// sparse file): the game refuses each with a log line at once, keeps it aside and goes on,
// where it hung (a FIFO), read until memory ran out (/dev/zero) or read 3 GB at game over.
TEST(Kayit, FilesThatAreNoFilesOrFarTooLargeAreRefusedWithALogLine) {
  struct Durum {
    const char* dosya;
    const char* tur;  // "fifo", "zero" or "huge"
    const char* kenar;  // the name it is kept aside under
    const char* satir;  // in the log
  };
  const Durum durumlar[] = {
      {"prefs.json", "fifo", "prefs.json.damaged-", "not a regular file"},
      {"prefs.json", "zero", "prefs.json.damaged-", "not a regular file"},
      {"device-id", "fifo", "device-id.unusable-", "not a regular file"},
      {"device-id", "zero", "device-id.unusable-", "not a regular file"},
      {"replays/best.vrpl", "fifo", "best.vrpl.damaged-", "not a regular file"},
      {"replays/best.vrpl", "zero", "best.vrpl.damaged-", "not a regular file"},
      {"replays/best.vrpl", "huge", "best.vrpl.damaged-", "larger than 8388608 bytes"},
  };
  const std::string oyunSonu = *eng::readWholeFile(VELNOR_SCENARIO_DIR "/gameover.txt");
  for (const Durum& du : durumlar) {
    const std::string ad = std::string(du.dosya) + " " + du.tur;
    testsupport::TempDir d;
    fs::create_directories(d / "replays");
    const std::string yol = d / du.dosya;
    if (std::string(du.tur) == "fifo")
      ASSERT_EQ(mkfifo(yol.c_str(), 0600), 0);
    else if (std::string(du.tur) == "zero")
      fs::create_symlink("/dev/zero", yol);
    else {
      std::ofstream(yol, std::ios::binary) << "VRPL";
      fs::resize_file(yol, 3ull << 30);
    }
    // The preferences at the start, the best replay at game over and on the score list, the
    // device identifier with the score list's request.
    const std::string senaryo = d / "s.txt";
    yaz(senaryo, oyunSonu + "data-dir " + d.path() + "\nserver http://127.0.0.1:9\nrun 200\n");
    const std::string satir = "timeout 60 " + std::string(VELNOR_GAME_BINARY) + " --headless --scenario " + senaryo +
                              " --trace " + (d / "t.jsonl") + " >/dev/null 2>&1";
    const int durum = std::system(satir.c_str());
    ASSERT_TRUE(WIFEXITED(durum)) << ad;
    EXPECT_EQ(WEXITSTATUS(durum), 0) << ad << " (124: the game hung)";
    const std::string iz = eng::readWholeFile(d / "t.jsonl").value_or("");
    EXPECT_NE(iz.find(du.satir), std::string::npos) << ad;
    EXPECT_NE(iz.find("SkorListesi"), std::string::npos) << ad << ": the game did not reach the score list";
    bool kenarda = false;
    for (auto& f : fs::recursive_directory_iterator(d.path()))
      kenarda |= f.path().filename().string().rfind(du.kenar, 0) == 0;
    EXPECT_TRUE(kenarda) << ad;
    EXPECT_TRUE(fs::is_regular_file(yol)) << ad << ": a file of the game's own now";
  }
  // A replay to watch or verify given by hand is refused the same way.
  testsupport::TempDir d;
  ASSERT_EQ(mkfifo((d / "fifo.vrpl").c_str(), 0600), 0);
  const int durum = std::system(("timeout 60 " + std::string(VELNOR_GAME_BINARY) + " --headless --replay " +
                                  (d / "fifo.vrpl") + " --verify >/dev/null 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(durum) && WEXITSTATUS(durum) == 2) << "124: the game hung";
}

// A screen size from a damaged file is not made the game's (nor cast out of an int's range).
TEST(Kayit, AScreenEventOfNoSizeIsDamage) {
  eng::Replay r = oku(kayitli().son);
  for (auto [w, h] : {std::pair{0.0f, 1920.0f}, {1080.0f, -5.0f}, {1e20f, 1e20f}, {std::nanf(""), 100.0f},
                      {540.5f, 960.0f}}) {
    eng::Replay b = r;
    eng::ReplayEvent e;
    e.frame = 2;
    e.kind = eng::ReplayEvent::Kind::Screen;
    e.x = w, e.y = h;
    b.events.insert(b.events.begin(), e);
    eng::Replay out;
    std::string hata;
    EXPECT_FALSE(eng::decodeReplay(eng::encodeReplay(b), out, hata)) << w << " x " << h;
    EXPECT_EQ(hata.rfind("damaged", 0), 0u) << hata;
  }
}

// Starting again means drawing that many raw numbers: a file claiming more than any session
// takes is damage, not hours of a frozen game (a scenario's "seed N K" likewise).
TEST(Kayit, MoreRawDrawsThanAnySessionTakesIsDamage) {
  eng::Replay r = oku(kayitli().son);
  r.random.drawn = eng::Random::kMaxDrawn + 1;
  eng::Replay out;
  std::string hata;
  EXPECT_FALSE(eng::decodeReplay(eng::encodeReplay(r), out, hata));
  EXPECT_EQ(hata, "damaged: random state");
  r.random.drawn = eng::Random::kMaxDrawn;
  EXPECT_TRUE(eng::decodeReplay(eng::encodeReplay(r), out, hata)) << hata;

  eng::Scenario sc;
  EXPECT_FALSE(eng::parseScenario("seed 7 " + std::to_string(eng::Random::kMaxDrawn + 1) + "\nrun 1\n", sc, hata));
  EXPECT_TRUE(eng::parseScenario("seed 7 " + std::to_string(eng::Random::kMaxDrawn) + "\nrun 1\n", sc, hata)) << hata;
}

// A coins video watched during the game: its coins come at the same frame in the scenario.
TEST(Kayit, TheCoinsOfAVideoComeBackInTheScenario) {
  testsupport::TempDir d;
  std::string metin = oyunMetni(d.path());
  metin.insert(metin.rfind("run "), "at 10 click videoIzleButon\nat 20 ad video reward 10 coins\n");
  const auto oyun = gametest::runScenario(metin);
  ASSERT_EQ(oyun.state["prefs"]["para"], 110) << oyun.state["prefs"];
  const std::string yol = d / "replays/game-000001.vrpl";
  const std::string senaryo = d / "oyun.txt";
  ASSERT_EQ(oyunCalistir("--replay " + yol + " --to-scenario " + senaryo), 0);
  auto res = gametest::runScenario(*eng::readWholeFile(senaryo));
  EXPECT_EQ(res.state["prefs"]["para"], 110) << *eng::readWholeFile(senaryo);
  EXPECT_EQ(res.state["result"]["Puan"], std::stoi(oku(yol).note("puan")));
}

}  // namespace
