#include "replay/KayitDeposu.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/platform/AtomicFile.h"
#include "prefs/Tercihler.h"

namespace velnor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUzanti = ".vrpl";
// Far beyond the longest game; a bigger file is not read into memory.
constexpr std::uintmax_t kEnBuyuk = 8u << 20;

// The number of a last-games file, or -1 for any other name.
long numarasi(const std::string& ad) {
  if (ad.rfind("game-", 0) != 0 || ad.size() <= 5 + 5 || ad.substr(ad.size() - 5) != kUzanti) return -1;
  const std::string n = ad.substr(5, ad.size() - 10);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 9) return -1;
  return std::stol(n);
}

std::vector<std::pair<long, std::string>> numarali() {
  std::vector<std::pair<long, std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it(KayitDeposu::Klasor(), ec), end; !ec && it != end; it.increment(ec)) {
    const long n = numarasi(it->path().filename().string());
    if (n >= 0) out.push_back({n, it->path().string()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool yaz(const std::string& yol, const std::string& veri) {
  std::string hata;
  if (eng::writeFileAtomically(yol, veri, &hata)) return true;
  eng::log("replay: could not store " + yol + ": " + hata);
  return false;
}

}  // namespace

// No data folder, no replays: never a folder of the working directory's.
std::string KayitDeposu::Klasor() {
  const std::string veri = eng::app::dataDirectory();
  return veri.empty() ? std::string() : (fs::path(veri) / "replays").string();
}
std::string KayitDeposu::EnIyiYolu() {
  const std::string klasor = Klasor();
  return klasor.empty() ? std::string() : (fs::path(klasor) / (std::string("best") + kUzanti)).string();
}

std::vector<std::string> KayitDeposu::SonOyunlar() {
  std::vector<std::string> out;
  for (auto& [n, yol] : numarali()) out.push_back(yol);
  return out;
}

int KayitDeposu::Puan(const eng::Replay& kayit) {
  try {
    return std::stoi(kayit.note("puan", "0"));
  } catch (...) {
    return 0;
  }
}

std::optional<eng::Replay> KayitDeposu::Oku(const std::string& yol) {
  std::string hata;
  bool yok = false;
  std::error_code ec;
  const auto boy = fs::file_size(yol, ec);
  if (!ec && boy > kEnBuyuk) {
    eng::log("replay: " + yol + " skipped (too large for a replay)");
    return std::nullopt;
  }
  const auto veri = eng::readWholeFile(yol, &hata, &yok);
  if (!veri) {
    if (!yok) eng::log("replay: " + yol + " skipped (" + hata + ")");
    return std::nullopt;
  }
  eng::Replay r;
  if (veri->size() > kEnBuyuk) {
    eng::log("replay: " + yol + " skipped (too large for a replay)");
    return std::nullopt;
  }
  if (!eng::decodeReplay(*veri, r, hata)) {
    eng::log("replay: " + yol + " skipped (" + hata + ")");
    return std::nullopt;
  }
  return r;
}

std::optional<eng::Replay> KayitDeposu::EnIyi() {
  if (Klasor().empty()) return std::nullopt;
  auto r = Oku(EnIyiYolu());
  if (r && Puan(*r) < Tercihler::EnIyiSkor()) return std::nullopt;
  return r;
}

void KayitDeposu::Kaydet(const eng::Replay& kayit) {
  if (Klasor().empty()) {
    eng::log("replay: no data folder; this game is not stored");
    return;
  }
  std::error_code ec;
  fs::create_directories(Klasor(), ec);
  // Temporaries a killed writer left (the game holds the folder's lock: no other writer).
  for (fs::directory_iterator it(Klasor(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(std::string(kUzanti) + eng::kTempSuffix) != std::string::npos)
      fs::remove(it->path(), ec);
  const std::string veri = eng::encodeReplay(kayit);
  auto eskiler = numarali();
  const long sonraki = eskiler.empty() ? 1 : eskiler.back().first + 1;
  char ad[32];
  std::snprintf(ad, sizeof ad, "game-%06ld%s", sonraki, kUzanti);
  if (yaz((fs::path(Klasor()) / ad).string(), veri)) {
    eskiler.push_back({sonraki, ad});
    // Only files of this naming go: nothing else in the folder is touched.
    for (size_t i = 0; i + SonOyunSayisi < eskiler.size(); ++i) fs::remove(eskiler[i].second, ec);
  }

  // The best: replaced by a higher score. One of a newer version is left alone (it is not
  // ours to judge); a damaged one is kept aside for a look and replaced.
  const std::string enIyi = EnIyiYolu();
  if (fs::exists(enIyi, ec)) {
    std::string hata;
    const auto eski = eng::readWholeFile(enIyi, &hata);
    eng::Replay r;
    if (!eski) {
      eng::log("replay: " + enIyi + " skipped (" + hata + "); the best is kept as it is");
      return;
    }
    if (eng::decodeReplay(*eski, r, hata)) {
      if (Puan(r) >= Puan(kayit)) return;
    } else if (hata.rfind("unknown version", 0) == 0) {
      eng::log("replay: " + enIyi + " skipped (" + hata + "); the best is kept as it is");
      return;
    } else {
      eng::log("replay: " + enIyi + " skipped (" + hata + "); kept aside as " + enIyi + ".damaged");
      fs::rename(enIyi, enIyi + ".damaged", ec);
    }
  }
  yaz(enIyi, veri);
}

}  // namespace velnor
