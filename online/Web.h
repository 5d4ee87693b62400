#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/HttpClient.h"
#include "online/models/GirisCevap.h"
#include "online/models/Skor.h"

namespace velnor {

// The score server client. Each operation builds an unstarted routine; the calling screen
// (`sahip`) starts it on one of its components, so the request dies with that screen.
// The routine sends one GET, waits for it a frame at a time and calls back its owner:
//
//   Giris(sahip)                          -> sahip.GirisYapildi(const std::string& OyuncuAdi,
//                                                               const std::vector<Skor>& Siralama)
//   Birinciler(sahip)                     -> sahip.BirincileriGoster(const std::optional<std::vector<Skor>>&)
//                                            (no list when the server could not be reached)
//   ProfilAdiDegistir(sahip, isim)        -> sahip.IsimKaydetSonucu(bool Basarili)
//   SonucGonder(sahip, Puan, Seviye, Gecen) -> sahip.OyunSonucuGoster(const std::vector<Skor>&)
//                                            or sahip.SunucudanCevapAlinamadi()
//
// An answer with an HTTP error status (4xx, 5xx) counts as a failed request, like a
// transport error: the server's refusals are never read as rows.
class Web {
 public:
  // Base address without a trailing slash: the run's "server" setting. Empty when the run
  // names none (a headless scenario without a server line): every request then fails at
  // once with "no score server".
  static std::string Sunucu();
  static std::string CihazKimligi();

  // The request addresses, query values percent-encoded.
  static std::string GirisAdresi(const std::string& id);
  static std::string BirincilerAdresi();
  static std::string IsimDegistirAdresi(const std::string& id, const std::string& isim);
  static std::string YeniSkorAdresi(const std::string& id, int32_t Puan, int32_t Seviye, int32_t Gecen);
  // Puan + Gecen + Seviye with 32-bit wrap-around, as the token is signed over it.
  static int32_t Toplam(int32_t Puan, int32_t Gecen, int32_t Seviye);
  // A bare JSON list made into an object the record reader accepts.
  static std::string ListeyiSar(std::string_view govde);

  // What went wrong with a finished request: the transport error, "HTTP <status>" for an
  // error status, or "" when the request got an answer to read.
  static std::string HataMetni(const eng::HttpRequest& r);

  // The outcome of a login, logged as it goes: a record, or none (failure, empty body, or a
  // body that cannot be read).
  static std::optional<GirisCevap> GirisSonucu(const eng::HttpRequest& r);

  // The outcome of a list request (best scores, new score), logged as it goes.
  struct ListeCevabi {
    enum class Tur { Liste, Hata, Okunamadi };
    Tur tur = Tur::Hata;
    std::vector<Skor> enIyiler;
  };
  static ListeCevabi ListeSonucu(const eng::HttpRequest& r);

  template <class Sahip>
  static eng::Routine Giris(Sahip& sahip) {
    eng::Ref<Sahip> s(&sahip);
    return Istek([] { return GirisAdresi(CihazKimligi()); }, true, [s](const eng::HttpRequest& r) {
      auto cevap = GirisSonucu(r);
      if (!cevap) return;
      if (auto* p = s.get()) p->GirisYapildi(cevap->isim, cevap->enIyiler);
    });
  }

  template <class Sahip>
  static eng::Routine Birinciler(Sahip& sahip) {
    eng::Ref<Sahip> s(&sahip);
    return Istek([] { return BirincilerAdresi(); }, false, [s](const eng::HttpRequest& r) {
      auto cevap = ListeSonucu(r);
      auto* p = s.get();
      if (!p) return;
      if (cevap.tur == ListeCevabi::Tur::Liste)
        p->BirincileriGoster(std::optional<std::vector<Skor>>(std::move(cevap.enIyiler)));
      else if (cevap.tur == ListeCevabi::Tur::Hata)
        p->BirincileriGoster(std::optional<std::vector<Skor>>());
    });
  }

  template <class Sahip>
  static eng::Routine ProfilAdiDegistir(Sahip& sahip, std::string isim) {
    eng::Ref<Sahip> s(&sahip);
    return Istek([isim] { return IsimDegistirAdresi(CihazKimligi(), isim); }, true,
                 [s](const eng::HttpRequest& r) {
                   const bool basarili = HataMetni(r).empty();
                   if (auto* p = s.get()) p->IsimKaydetSonucu(basarili);
                 });
  }

  template <class Sahip>
  static eng::Routine SonucGonder(Sahip& sahip, int32_t Puan, int32_t Seviye, int32_t Gecen) {
    eng::Ref<Sahip> s(&sahip);
    return Istek([=] { return YeniSkorAdresi(CihazKimligi(), Puan, Seviye, Gecen); }, true,
                 [s](const eng::HttpRequest& r) {
                   auto cevap = ListeSonucu(r);
                   auto* p = s.get();
                   if (!p) return;
                   if (cevap.tur == ListeCevabi::Tur::Liste)
                     p->OyunSonucuGoster(cevap.enIyiler);
                   else if (cevap.tur == ListeCevabi::Tur::Hata)
                     p->SunucudanCevapAlinamadi();
                 });
  }

 private:
  // Builds the address when started, logs it when asked, sends the GET, waits for it and
  // hands the finished request on.
  static eng::Routine Istek(std::function<std::string()> adresYap, bool adresiYaz,
                            std::function<void(const eng::HttpRequest&)> bitti);
};

}  // namespace velnor
