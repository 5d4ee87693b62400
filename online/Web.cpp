#include "online/Web.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/platform/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlEncode.h"
#include "online/CoreExtensions.h"

namespace velnor {

namespace {

std::string kodla(std::string_view deger) { return eng::urlEncode(deger); }

}  // namespace

std::string Web::Sunucu() {
  std::string adres = eng::engine().setting("server");
  while (!adres.empty() && adres.back() == '/') adres.pop_back();
  return adres;
}

std::string Web::CihazKimligi() { return eng::app::deviceUniqueId(); }

std::string Web::GirisAdresi(const std::string& id) { return Sunucu() + "/giris?id=" + kodla(id); }

std::string Web::BirincilerAdresi() { return Sunucu(); }

std::string Web::IsimDegistirAdresi(const std::string& id, const std::string& isim) {
  // The token signs the name as typed, before it is encoded.
  return Sunucu() + "/isimdegistir?id=" + kodla(id) + "&isim=" + kodla(isim) +
         "&token=" + CoreExtensions::ToMd5(id + isim);
}

std::string Web::YeniSkorAdresi(const std::string& id, int32_t Puan, int32_t Seviye, int32_t Gecen) {
  // The query lists score, time, level; the token signs their sum.
  const std::string token = CoreExtensions::ToMd5(id + std::to_string(Toplam(Puan, Gecen, Seviye)));
  // With score 100, level 3 and time 60 the query reads puan=100, sure=60, seviye=3, and the
  // signed text is the id followed by 163.
  return Sunucu() + "/yeniskor?id=" + kodla(id) + "&puan=" + std::to_string(Puan) +
         "&sure=" + std::to_string(Gecen) + "&seviye=" + std::to_string(Seviye) + "&token=" + token;
}

// Signed overflow would be undefined: 2147483647 + 1 + 0 gives -2147483648 here.
int32_t Web::Toplam(int32_t Puan, int32_t Gecen, int32_t Seviye) {
  // Unsigned arithmetic wraps by definition; the conversion back is modular in C++20.
  return static_cast<int32_t>(static_cast<uint32_t>(Puan) + static_cast<uint32_t>(Gecen) +
                              static_cast<uint32_t>(Seviye));
}

// Plain text joining with no check: "[]" becomes {"enIyiler": []}, while an empty body leaves
// invalid JSON, which ListeSonucu reports as unreadable.
std::string Web::ListeyiSar(std::string_view govde) {
  std::string sarili = "{\"enIyiler\": ";
  sarili += govde;
  sarili += "}";
  return sarili;
}

std::string Web::HataMetni(const eng::HttpRequest& r) {
  if (!r.error.empty()) return r.error;
  // Only a 2xx answer is an answer: a redirect that was not followed (or went on too long)
  // carries no rows, whatever its body looks like.
  if (r.status < 200 || r.status > 299) return "HTTP " + std::to_string(r.status);
  return {};
}

std::optional<GirisCevap> Web::GirisSonucu(const eng::HttpRequest& r) {
  eng::log(r.body);
  const std::string hata = HataMetni(r);
  if (!hata.empty()) {
    eng::log(hata);
    return std::nullopt;
  }
  // An empty body is no answer, and no error either.
  if (r.body.empty()) return std::nullopt;
  std::string neden;
  auto cevap = CoreExtensions::FromJson<GirisCevap>(r.body, &neden);
  if (!cevap) eng::log("login answer could not be read: " + neden);
  return cevap;
}

Web::ListeCevabi Web::ListeSonucu(const eng::HttpRequest& r) {
  ListeCevabi sonuc;
  const std::string hata = HataMetni(r);
  if (!hata.empty()) {
    eng::log(hata);
    sonuc.tur = ListeCevabi::Tur::Hata;
    return sonuc;
  }
  eng::log(r.body);
  std::string neden;
  auto cevap = CoreExtensions::FromJson<GirisCevap>(ListeyiSar(r.body), &neden);
  if (!cevap) {
    eng::log("score list could not be read: " + neden);
    sonuc.tur = ListeCevabi::Tur::Okunamadi;
    return sonuc;
  }
  sonuc.tur = ListeCevabi::Tur::Liste;
  sonuc.enIyiler = std::move(cevap->enIyiler);
  return sonuc;
}

eng::Routine Web::Istek(std::function<std::string()> adresYap, bool adresiYaz,
                        std::function<void(const eng::HttpRequest&)> bitti) {
  auto basarisiz = [](std::string hata) {
    auto r = std::make_shared<eng::HttpRequest>();
    r->error = std::move(hata);
    r->done = true;
    return r;
  };
  std::shared_ptr<eng::HttpRequest> istek;
  auto* http = eng::engine().http;
  // Without a server nothing is sent anywhere: a run that names none must not reach the
  // board a player is using.
  if (Sunucu().empty()) {
    istek = basarisiz("no score server");
  } else {
    const std::string adres = adresYap();
    if (adresiYaz) eng::log(adres);
    istek = http ? http->get(adres) : basarisiz("HTTP istemcisi yok");
  }
  // The answer, even a failure known at once, comes in a later frame, after the rest of
  // the owner's set-up.
  if (istek->done) {
    co_await eng::nextFrame();
  } else {
    // A named awaiter: g++ 12 destroys a capturing lambda temporary inside a co_await
    // expression twice, which frees the request under the routine.
    auto tamamlanana = eng::waitUntil([istek] { return istek->done; });
    co_await tamamlanana;
  }
  bitti(*istek);
}

}  // namespace velnor
