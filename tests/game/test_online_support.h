#pragma once
// Shared pieces of the score board tests: a scripted local HTTP server, the real score
// server as a child process, an engine with a real HTTP client, and an owner component that
// records the client's callbacks.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedHttpServer.h"

namespace onlinetest {

inline void kisaBekle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// An asset root whose "zBayraklar" manifest names 247 pictures "000.png" ... "246.png";
// the pictures themselves are never read by these tests.
class BayrakKlasoru {
 public:
  BayrakKlasoru() : eski_(eng::assetRoot()) {
    std::filesystem::create_directories(klasor_ / "zBayraklar");
    std::ofstream m(klasor_ / "zBayraklar/manifest.txt");
    for (int i = 0; i < 247; ++i) {
      char ad[16];
      std::snprintf(ad, sizeof ad, "%03d.png", i);
      m << ad << "\n";
    }
    m.close();
    eng::setAssetRoot(klasor_.path());
  }
  ~BayrakKlasoru() { eng::setAssetRoot(eski_); }

 private:
  testsupport::TempDir klasor_;
  std::string eski_;
};

// A local server with scripted answers per path; it keeps the raw target of every request.
class BetikSunucu {
 public:
  struct Cevap {
    int status = 200;
    std::string govde;
  };

  BetikSunucu() : sunucu_(yanitlayici()) {}

  void cevapla(const std::string& yol, int status, std::string govde) {
    std::lock_guard kilit(m_);
    cevaplar_[yol] = {status, std::move(govde)};
  }
  std::vector<std::string> hedefler() {
    std::lock_guard kilit(m_);
    return hedefler_;
  }
  std::string adres() const { return sunucu_.base(); }

 private:
  std::unique_ptr<httplib::Server> yanitlayici() {
    auto s = std::make_unique<httplib::Server>();
    s->Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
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
    s->set_keep_alive_max_count(1);
    return s;
  }

  std::mutex m_;
  std::map<std::string, Cevap> cevaplar_;
  std::vector<std::string> hedefler_;
  testsupport::ThreadedHttpServer sunucu_;  // last: stops before what it answers from goes
};

// The real score server on a free loopback port with a database in a temp dir.
class GercekSunucu {
 public:
  GercekSunucu() : surec_({"--db", klasor_ / "scores.db", "--listen", "127.0.0.1:0"}), port_(surec_.port()) {}
  bool hazir() const { return port_ > 0; }
  int port() const { return port_; }
  std::string adres() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  testsupport::TempDir klasor_;
  testsupport::ServerProcess surec_;
  int port_;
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

}  // namespace onlinetest
