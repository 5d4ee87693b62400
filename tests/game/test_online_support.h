#pragma once
// Shared pieces of the score board tests: a scripted local HTTP server, the real score
// server as a child process, an engine with a real HTTP client, and an owner component that
// records the client's callbacks.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/backend/headless/HeadlessRunner.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/Texture.h"
#include "online/models/Skor.h"

extern char** environ;

namespace onlinetest {

inline void kisaBekle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// A fresh directory, removed with its contents at the end.
class GeciciKlasor {
 public:
  GeciciKlasor() {
    std::string kalip = (std::filesystem::temp_directory_path() / "velnor-online-XXXXXX").string();
    std::vector<char> buf(kalip.begin(), kalip.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) yol_ = buf.data();
  }
  ~GeciciKlasor() {
    std::error_code ec;
    std::filesystem::remove_all(yol_, ec);
  }
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;
  const std::string& yol() const { return yol_; }

 private:
  std::string yol_;
};

// An asset root whose "zBayraklar" manifest names 247 pictures "000.png" ... "246.png";
// the pictures themselves are never read by these tests.
class BayrakKlasoru {
 public:
  BayrakKlasoru() : eski_(eng::assetRoot()) {
    std::filesystem::create_directories(klasor_.yol() + "/zBayraklar");
    std::ofstream m(klasor_.yol() + "/zBayraklar/manifest.txt");
    for (int i = 0; i < 247; ++i) {
      char ad[16];
      std::snprintf(ad, sizeof ad, "%03d.png", i);
      m << ad << "\n";
    }
    m.close();
    eng::setAssetRoot(klasor_.yol());
  }
  ~BayrakKlasoru() { eng::setAssetRoot(eski_); }

 private:
  GeciciKlasor klasor_;
  std::string eski_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline int bosPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Accepts connections into its backlog and never answers: a request stays under way.
class SessizSunucu {
 public:
  SessizSunucu() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~SessizSunucu() { close(fd_); }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A local server with scripted answers per path; it keeps the raw target of every request.
class BetikSunucu {
 public:
  struct Cevap {
    int status = 200;
    std::string govde;
  };

  BetikSunucu() {
    sunucu_.Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard kilit(m_);
      hedefler_.push_back(req.target);
      auto it = cevaplar_.find(req.path);
      if (it == cevaplar_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.status;
      res.set_content(it->second.govde, "application/json");
    });
    // One request per connection, so that stopping never waits out a kept-alive client.
    sunucu_.set_keep_alive_max_count(1);
    port_ = sunucu_.bind_to_any_port("127.0.0.1");
    is_ = std::thread([this] { sunucu_.listen_after_bind(); });
    for (int i = 0; i < 2000 && !sunucu_.is_running(); ++i) kisaBekle();
  }
  ~BetikSunucu() {
    sunucu_.stop();
    if (is_.joinable()) is_.join();
  }

  void cevapla(const std::string& yol, int status, std::string govde) {
    std::lock_guard kilit(m_);
    cevaplar_[yol] = {status, std::move(govde)};
  }
  std::vector<std::string> hedefler() {
    std::lock_guard kilit(m_);
    return hedefler_;
  }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server sunucu_;
  std::thread is_;
  int port_ = 0;
  std::mutex m_;
  std::map<std::string, Cevap> cevaplar_;
  std::vector<std::string> hedefler_;
};

// The real score server on a free loopback port with a database in a temp dir.
class GercekSunucu {
 public:
  GercekSunucu() {
#ifdef VELNOR_SERVER_BIN
    const std::string cikti = klasor_.yol() + "/server.log";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, cikti.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {VELNOR_SERVER_BIN, "--db", klasor_.yol() + "/scores.db", "--listen",
                                     "127.0.0.1:0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VELNOR_SERVER_BIN, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The server names its port on its first line.
    const std::string isaret = "listening on 127.0.0.1:";
    for (int i = 0; pid_ > 0 && i < 2000 && port_ == 0; ++i) {
      std::ifstream in(cikti);
      std::string satir;
      while (std::getline(in, satir)) {
        const auto p = satir.find(isaret);
        if (p != std::string::npos) port_ = std::atoi(satir.c_str() + p + isaret.size());
      }
      if (port_ == 0) kisaBekle();
    }
#endif
  }
  ~GercekSunucu() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool hazir() const { return port_ > 0; }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  GeciciKlasor klasor_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Records what the score board client called back.
class KayitciSahip : public eng::ComponentOf<KayitciSahip> {
 public:
  std::vector<std::string> cagrilar;
  std::string oyuncuAdi;
  std::optional<std::vector<velnor::Skor>> liste;
  bool basarili = false;

  void GirisYapildi(const std::string& OyuncuAdi, const std::vector<velnor::Skor>& Siralama) {
    cagrilar.push_back("GirisYapildi");
    oyuncuAdi = OyuncuAdi;
    liste = Siralama;
  }
  void BirincileriGoster(const std::optional<std::vector<velnor::Skor>>& enIyiler) {
    cagrilar.push_back(enIyiler ? "BirincileriGoster" : "BirincileriGoster(yok)");
    liste = enIyiler;
  }
  void IsimKaydetSonucu(bool Basarili) {
    cagrilar.push_back("IsimKaydetSonucu");
    basarili = Basarili;
  }
  void OyunSonucuGoster(const std::vector<velnor::Skor>& enIyiler) {
    cagrilar.push_back("OyunSonucuGoster");
    liste = enIyiler;
  }
  void SunucudanCevapAlinamadi() { cagrilar.push_back("SunucudanCevapAlinamadi"); }
};

// An engine with a real HTTP client aimed at `sunucu`, a log recorder and an owner object.
class OnlineMotor : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::resetProcessState();
    auto& e = eng::engine();
    http_ = std::make_unique<eng::HttpClient>();
    e.http = http_.get();
    e.settings["device-id"] = "cihaz-1";
    eng::setLogEcho(false);
    sink_ = eng::addLogSink([this](const std::string& l) { gunluk.push_back(l); });
  }
  void TearDown() override {
    eng::resetProcessState();
    eng::removeLogSink(sink_);
    eng::setLogEcho(true);
    auto& e = eng::engine();
    e.http = nullptr;
    e.settings.clear();
    // Closes kept-alive connections before the test's servers stop.
    http_.reset();
  }

  void sunucu(const std::string& adres) { eng::engine().settings["server"] = adres; }

  KayitciSahip& sahip() {
    if (!sahip_) sahip_ = &eng::createObject("Sahip").addComponent<KayitciSahip>();
    return *sahip_;
  }

  // Frames until `bitti` holds, at most `sinir` of them, giving the network a moment each.
  bool karelerBoyunca(const std::function<bool()>& bitti, int sinir = 2000) {
    for (int i = 0; i < sinir; ++i) {
      if (bitti()) return true;
      eng::engine().frame(1.0f / 60.0f);
      kisaBekle();
    }
    return bitti();
  }
  // Runs `r` on the owner until it has called back once (or every request has ended and a
  // few frames have passed, for the outcomes that call nothing).
  void calistir(eng::Routine r) {
    auto& s = sahip();
    const std::size_t once = s.cagrilar.size();
    s.startRoutine(std::move(r));
    karelerBoyunca([&] { return s.cagrilar.size() > once || http_->pending() == 0; });
    for (int i = 0; i < 3; ++i) eng::engine().frame(1.0f / 60.0f);
  }

  bool gunlukte(const std::string& parca) const {
    for (auto& l : gunluk)
      if (l.find(parca) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> gunluk;
  std::unique_ptr<eng::HttpClient> http_;

 private:
  int sink_ = -1;
  KayitciSahip* sahip_ = nullptr;
};

inline std::vector<std::string> gunlukSatirlari(const eng::RunResult& r) {
  std::vector<std::string> out;
  for (auto& e : r.trace)
    if (e["kind"] == "log") out.push_back(e["text"].get<std::string>());
  return out;
}
inline std::vector<std::string> istekler(const eng::RunResult& r) {
  std::vector<std::string> out;
  for (auto& e : r.trace)
    if (e["kind"] == "http") out.push_back(e["url"].get<std::string>());
  return out;
}

}  // namespace onlinetest
